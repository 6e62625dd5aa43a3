// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <bit>
#include <mutex>
#include <type_traits>

namespace platform
{

// A shared library opened when one of its functions is first asked for, not as the program
// starts: loading it, and what it loads in turn, would cost every start.
class SharedLibrary
{
public:
    explicit SharedLibrary(const char* soname) : m_soname(soname) {}
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The library's function of that name, or null when the library or the function is missing.
    template <typename Function> Function function(const char* name)
    {
        static_assert(std::is_pointer_v<Function> &&
                      std::is_function_v<std::remove_pointer_t<Function>>);
        return std::bit_cast<Function>(symbol(name));
    }

private:
    void* symbol(const char* name);
    const char* m_soname;
    std::once_flag m_opened;
    void* m_handle = nullptr;
};

// What a forwarded function gives when its library is missing: a failure wherever the type
// has one (-1 for an int status, null, false, the first enumerator).
template <typename R> constexpr R Unavailable()
{
    if constexpr (std::is_void_v<R>)
        return;
    else if constexpr (std::is_same_v<R, int>)
        return -1;
    else
        return R{};
}

} // namespace platform

// The body of a function of the library's interface, defined by the program in its place: it
// calls the library's own, once the library is open, and fails as the library would when it
// cannot be opened.
#define QUILLMERE_FORWARD(library, name, ...)                                                      \
    static const auto real = (library).function<decltype(&::name)>(#name);                         \
    return real ? real(__VA_ARGS__) : platform::Unavailable<decltype(real(__VA_ARGS__))>()
