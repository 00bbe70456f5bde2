#pragma once

// The browser toolchain's libc++ only has the coroutine TS header; everything else uses the
// standard one. Code includes this header and spells the names through Engine::Coro.
#if defined(__has_include)
#if __has_include(<coroutine>) && !defined(TANDREL_EXPERIMENTAL_COROUTINES)
#include <coroutine>
namespace Engine::Coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
} // namespace Engine::Coro
#else
#include <experimental/coroutine>
namespace Engine::Coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace Engine::Coro
#endif
#endif
