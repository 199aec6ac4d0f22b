#pragma once

namespace widgets {

// The answer to the question about unsaved project changes. A cancel, or a prompt closed any
// other way, is no answer (an empty optional): the caller keeps the project as it is.
enum class UnsavedChoice { save, discard };

} // namespace widgets
