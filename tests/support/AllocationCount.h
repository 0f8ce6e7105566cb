// Counting the heap allocations a piece of code makes.
#pragma once

// Allocations made since the process started, where the build counts
// them (sanitizer builds); -1 elsewhere.
long long AllocationsMade();
