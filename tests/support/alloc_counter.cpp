// The replaced global operator new and delete of every test program: see alloc_counter.hpp.

#include "tests/support/alloc_counter.hpp"

// Sends these forms of new and delete through one malloc-based pair of counting helpers, so a
// block from any of them can go back through any delete here.
void* operator new(std::size_t size)
{
    return QUIRN::Testing::counted_allocate(size);
}
// Must use the helper that returns null: a bad_alloc leaving a noexcept function would end the
// program.
void* operator new(std::size_t size, std::nothrow_t const&) noexcept
{
    return QUIRN::Testing::counted_allocate_or_null(size);
}
void* operator new[](std::size_t size, std::nothrow_t const&) noexcept
{
    return QUIRN::Testing::counted_allocate_or_null(size);
}
// A nothrow new-expression calls this form itself when the constructor throws.
void operator delete(void* memory, std::nothrow_t const&) noexcept
{
    QUIRN::Testing::counted_free(memory);
}
void operator delete[](void* memory, std::nothrow_t const&) noexcept
{
    QUIRN::Testing::counted_free(memory);
}
void* operator new[](std::size_t size)
{
    return QUIRN::Testing::counted_allocate(size);
}
void operator delete(void* memory) noexcept
{
    QUIRN::Testing::counted_free(memory);
}
void operator delete[](void* memory) noexcept
{
    QUIRN::Testing::counted_free(memory);
}
// The size goes unused, as std::free needs only the pointer.
void operator delete(void* memory, std::size_t) noexcept
{
    QUIRN::Testing::counted_free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    QUIRN::Testing::counted_free(memory);
}
