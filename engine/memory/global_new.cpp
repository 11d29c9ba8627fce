// Every form of global new and delete goes to the current allocator, so the
// pools count all memory of the program.
#include <new>

#include "engine/memory/app_allocator.h"

namespace {
// Used by the forms that name no alignment. The std::align_val_t forms pass on the caller's own
// figure instead.
constexpr size_t kDefaultAlign = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

// A zero-byte request becomes one byte, because operator new has to return a distinct non-null
// pointer even for size 0. The forms without std::nothrow_t must not return null either: a new
// expression uses their result without testing it, so failure has to leave as std::bad_alloc.
void* AllocateOrThrow(size_t size, size_t alignment) {
    void* p = memory::AllocateBlock(size ? size : 1, alignment);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

void* operator new(size_t size) { return AllocateOrThrow(size, kDefaultAlign); }
void* operator new[](size_t size) { return AllocateOrThrow(size, kDefaultAlign); }
// Here a failed allocation comes back as null for the caller to test. The form is noexcept, so it
// calls AllocateBlock directly; going through AllocateOrThrow would end the program on failure.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return memory::AllocateBlock(size ? size : 1, kDefaultAlign);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return memory::AllocateBlock(size ? size : 1, kDefaultAlign);
}
void* operator new(size_t size, std::align_val_t a) { return AllocateOrThrow(size, static_cast<size_t>(a)); }
void* operator new[](size_t size, std::align_val_t a) { return AllocateOrThrow(size, static_cast<size_t>(a)); }
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return memory::AllocateBlock(size ? size : 1, static_cast<size_t>(a));
}
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return memory::AllocateBlock(size ? size : 1, static_cast<size_t>(a));
}

// The delete forms drop the size and alignment they are given, so FreeBlock must find both from
// the pointer alone. Deleting null is legal, so FreeBlock can receive null too.
void operator delete(void* p) noexcept { memory::FreeBlock(p); }
void operator delete[](void* p) noexcept { memory::FreeBlock(p); }
void operator delete(void* p, size_t) noexcept { memory::FreeBlock(p); }
void operator delete[](void* p, size_t) noexcept { memory::FreeBlock(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { memory::FreeBlock(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { memory::FreeBlock(p); }
void operator delete(void* p, std::align_val_t) noexcept { memory::FreeBlock(p); }
void operator delete[](void* p, std::align_val_t) noexcept { memory::FreeBlock(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { memory::FreeBlock(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { memory::FreeBlock(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { memory::FreeBlock(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { memory::FreeBlock(p); }
