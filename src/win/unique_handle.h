// UniqueHandle<Traits>: the one owner of a handle the system opens.
//
// Exactly one owner closes each handle, once. The traits name the handle's
// type, the value that means "no handle" and how it is closed:
//
//   UniqueKernelHandle                kernel objects that report failure as
//                                     null (a waitable timer, a process)
//   UniqueFileHandle                  kernel objects that report failure as
//                                     INVALID_HANDLE_VALUE (a file, a
//                                     Toolhelp snapshot)
//   UniqueEvent, UniqueThread         events and threads (CloseHandle)
//   UniqueModule                      a module reference (FreeLibrary)
//   UniqueAlgorithm, UniqueHash       BCrypt providers and hash objects
//   UniqueFont                        a GDI font (DeleteObject)
//   UniqueScreenDc                    the screen's device context (ReleaseDC)
//   UniqueFind                        a FindFirstFile search (FindClose)
//
// Moving hands the handle over and leaves the source empty; there is no copy.
// Reset closes the held handle and takes another (in Reset(Create...()) the
// new object is created before the old one is closed: Reset() first where the
// two must not exist at once); Release gives the handle up without closing it;
// ReceiveAddress closes the held handle and returns the address of the empty
// slot, for functions that hand out a handle through an out-parameter.
#pragma once

#include <windows.h>
#include <bcrypt.h>

#include <utility>

template <class Traits>
class UniqueHandle {
 public:
  using Handle = typename Traits::Handle;

  UniqueHandle() noexcept = default;
  explicit UniqueHandle(Handle handle) noexcept : handle_(handle) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ~UniqueHandle() { Reset(); }

  Handle Get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != Traits::Empty(); }

  void Reset(Handle handle = Traits::Empty()) noexcept {
    const Handle old = std::exchange(handle_, handle);
    if (old != Traits::Empty()) Traits::Close(old);
  }
  [[nodiscard]] Handle Release() noexcept { return std::exchange(handle_, Traits::Empty()); }
  Handle* ReceiveAddress() noexcept {
    Reset();
    return &handle_;
  }

 private:
  Handle handle_ = Traits::Empty();
};

struct KernelHandleTraits {
  using Handle = HANDLE;
  static Handle Empty() noexcept { return nullptr; }
  static void Close(Handle h) noexcept { CloseHandle(h); }
};

struct FileHandleTraits {
  using Handle = HANDLE;
  static Handle Empty() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(Handle h) noexcept { CloseHandle(h); }
};

// Distinct kinds, so that a thread owner is never passed where an event is
// meant.
struct EventTraits : KernelHandleTraits {};
struct ThreadTraits : KernelHandleTraits {};

struct ModuleTraits {
  using Handle = HMODULE;
  static Handle Empty() noexcept { return nullptr; }
  static void Close(Handle h) noexcept { FreeLibrary(h); }
};

struct AlgorithmTraits {
  using Handle = BCRYPT_ALG_HANDLE;
  static Handle Empty() noexcept { return nullptr; }
  static void Close(Handle h) noexcept { BCryptCloseAlgorithmProvider(h, 0); }
};

struct HashTraits {
  using Handle = BCRYPT_HASH_HANDLE;
  static Handle Empty() noexcept { return nullptr; }
  static void Close(Handle h) noexcept { BCryptDestroyHash(h); }
};

template <class Object>
struct GdiObjectTraits {
  using Handle = Object;
  static Handle Empty() noexcept { return nullptr; }
  static void Close(Handle h) noexcept { DeleteObject(h); }
};

struct ScreenDcTraits {
  using Handle = HDC;
  static Handle Empty() noexcept { return nullptr; }
  static void Close(Handle h) noexcept { ReleaseDC(nullptr, h); }
};

struct FindTraits {
  using Handle = HANDLE;
  static Handle Empty() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(Handle h) noexcept { FindClose(h); }
};

using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;
using UniqueFileHandle = UniqueHandle<FileHandleTraits>;
using UniqueEvent = UniqueHandle<EventTraits>;
using UniqueThread = UniqueHandle<ThreadTraits>;
using UniqueModule = UniqueHandle<ModuleTraits>;
using UniqueAlgorithm = UniqueHandle<AlgorithmTraits>;
using UniqueHash = UniqueHandle<HashTraits>;
using UniqueFont = UniqueHandle<GdiObjectTraits<HFONT>>;
using UniqueScreenDc = UniqueHandle<ScreenDcTraits>;
using UniqueFind = UniqueHandle<FindTraits>;
