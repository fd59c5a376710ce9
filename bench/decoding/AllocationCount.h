#pragma once

#include <cstddef>

// Heap allocations made by the whole process so far (operator new and new[]).
std::size_t AllocationCount();
