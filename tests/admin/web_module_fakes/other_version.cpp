// A web module of another version: its entry answers with a table laid out as this program's
// first field says, but of a version this program does not know.

#if defined(_WIN32)
#define FAKE_EXPORT __declspec(dllexport)
#else
#define FAKE_EXPORT __attribute__((visibility("default")))
#endif

namespace {

struct Table {
    int abiVersion;
    void *transfer;
};

const Table table { 999, nullptr };

} // namespace

extern "C" FAKE_EXPORT const Table *kestrava_web_entry()
{
    return &table;
}
