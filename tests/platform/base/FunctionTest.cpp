#include "platform/base/Function.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/BlockPool.h"

namespace heave {
namespace {

TEST(Function, EmptyFromNothingNullOrAnEmptyStdFunctionAndThrowsWhenCalled) {
    const Function<int()> none;
    const Function<int()> null = nullptr;
    const Function<int()> fromEmpty = std::function<int()>{};
    int (*noPointer)() = nullptr;
    const Function<int()> fromNullPointer = noPointer;
    for (const Function<int()>* f : {&none, &null, &fromEmpty, &fromNullPointer}) {
        EXPECT_FALSE(*f);
        EXPECT_TRUE(*f == nullptr);
        EXPECT_THROW((*f)(), std::bad_function_call);
    }
}

TEST(Function, CopiesAreIndependentAndMovesLeaveTheSourceEmpty) {
    auto counter = std::make_shared<int>(0);
    Function<int()> a = [counter, calls = 0]() mutable { return ++calls + *counter; };
    Function<int()> b = a;
    EXPECT_EQ(a(), 1);
    EXPECT_EQ(a(), 2);
    EXPECT_EQ(b(), 1);  // its own copy of the capture
    EXPECT_EQ(counter.use_count(), 3);

    Function<int()> c = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(c(), 3);
    c = nullptr;
    b = nullptr;
    EXPECT_EQ(counter.use_count(), 1);  // captures are destroyed with their holder
}

// Captures larger than the in-place room go to the pool and come back to it, so a second one of the same
// size takes the block the first gave back.
TEST(Function, LargeCapturesUseThePoolAndReturnTheirBlock) {
    std::array<char, Function<int()>::CAPACITY * 2> big{};
    big[0] = 7;
    {
        const Function<int()> warm = [big] { return int{big[0]}; };
    }
    const std::size_t idle = pool::IdleBlocks();
    {
        Function<int()> f = [big] { return int{big[0]}; };
        EXPECT_EQ(pool::IdleBlocks(), idle - 1);
        Function<int()> moved = std::move(f);  // the block moves with it
        EXPECT_EQ(pool::IdleBlocks(), idle - 1);
        EXPECT_EQ(moved(), 7);
        const Function<int()> copy = moved;
        EXPECT_EQ(copy(), 7);
    }
    EXPECT_GE(pool::IdleBlocks(), idle);

    const std::string text = "kept in place";
    const std::size_t before = pool::IdleBlocks();
    const Function<std::size_t()> small = [text] { return text.size(); };
    EXPECT_EQ(pool::IdleBlocks(), before);
    EXPECT_EQ(small(), text.size());
}

TEST(BlockPool, AFreedBlockIsTheNextOfItsSize) {
    void* first = pool::Allocate(40);
    pool::Free(first, 40);
    void* again = pool::Allocate(33);  // the same 48-byte class
    EXPECT_EQ(again, first);
    pool::Free(again, 33);

    void* huge = pool::Allocate(pool::MAX_BLOCK + 1);  // straight from the heap
    ASSERT_NE(huge, nullptr);
    pool::Free(huge, pool::MAX_BLOCK + 1);
}

}  // namespace
}  // namespace heave
