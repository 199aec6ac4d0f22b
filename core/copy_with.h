#pragma once

#include <utility>

namespace core {

// A copy of a record with one field replaced; the records' withX() functions build on it.
template<typename Record, typename Field, typename Value>
Record copyWith(const Record &record, Field Record::*field, Value &&value)
{
    Record copy = record;
    copy.*field = std::forward<Value>(value);
    return copy;
}

} // namespace core
