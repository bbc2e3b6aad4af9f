#include "platform/base/BlockPool.h"

#include <array>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define HEAVE_POISON(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define HEAVE_UNPOISON(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
#define HEAVE_POISON(block, size) ((void)(block), (void)(size))
#define HEAVE_UNPOISON(block, size) ((void)(block), (void)(size))
#endif

namespace heave::pool {
namespace {

constexpr std::size_t GRAIN = 16;
constexpr std::size_t CLASSES = MAX_BLOCK / GRAIN;

struct FreeBlock {
    FreeBlock* Next;
};

struct Lists {
    std::array<FreeBlock*, CLASSES> Heads{};
    std::size_t Idle = 0;
};

// Never destroyed: objects freed while the program exits still find their list. Freed blocks are
// poisoned under the address sanitizer past their link, so a use after free is still caught and the leak
// checker still follows the list.
Lists& ThisThread() {
    thread_local Lists* lists = new Lists;
    return *lists;
}

std::size_t ClassOf(std::size_t size) {
    return (size + GRAIN - 1) / GRAIN - 1;
}

}  // namespace

void* Allocate(std::size_t size) {
    if (size == 0) size = 1;
    if (size > MAX_BLOCK) return ::operator new(size);
    const std::size_t index = ClassOf(size);
    Lists& lists = ThisThread();
    if (FreeBlock* block = lists.Heads[index]) {
        HEAVE_UNPOISON(block + 1, (index + 1) * GRAIN - sizeof(FreeBlock));
        lists.Heads[index] = block->Next;
        --lists.Idle;
        return block;
    }
    return ::operator new((index + 1) * GRAIN);
}

void Free(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size == 0) size = 1;
    if (size > MAX_BLOCK) {
        ::operator delete(block);
        return;
    }
    const std::size_t index = ClassOf(size);
    Lists& lists = ThisThread();
    auto* freed = static_cast<FreeBlock*>(block);
    freed->Next = lists.Heads[index];
    lists.Heads[index] = freed;
    ++lists.Idle;
    HEAVE_POISON(freed + 1, (index + 1) * GRAIN - sizeof(FreeBlock));
}

void Reserve(std::size_t size, std::size_t count) {
    if (size == 0 || size > MAX_BLOCK) return;
    const std::size_t index = ClassOf(size);
    std::size_t waiting = 0;  // the link word of an idle block is never poisoned
    for (const FreeBlock* block = ThisThread().Heads[index]; block && waiting < count; block = block->Next)
        ++waiting;
    for (; waiting < count; ++waiting) Free(::operator new((index + 1) * GRAIN), size);
}

std::size_t IdleBlocks() {
    return ThisThread().Idle;
}

}  // namespace heave::pool
