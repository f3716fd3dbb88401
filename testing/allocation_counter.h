// Counts every operator new of the test binary that links allocation_counter,
// so a test can prove a loop allocates nothing.
#pragma once

namespace testing_support {

// Allocations made so far by this process through operator new.
long AllocationCount();

}  // namespace testing_support
