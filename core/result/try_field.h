#pragma once

#include <utility>

/// In a function returning a `Result`: returns the failure of `expression`, else moves its value
/// into `target`. The record decoders read field after field with it.
#define ZAVRO_TRY_FIELD(target, expression)                                                        \
    do {                                                                                           \
        auto value_ = (expression);                                                                \
        if (!value_)                                                                               \
            return value_.failure();                                                               \
        target = std::move(value_).value();                                                        \
    } while (false)
