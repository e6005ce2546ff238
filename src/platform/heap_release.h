#pragma once

// Handing the heap's freed memory back to the system.
//
// The C library's allocator keeps what the program frees for its next
// allocations; only the free memory at the very top of its heap goes back by
// itself. After a run over a long list or a closed document, many megabytes
// freed in the middle of the heap stay in the process (17-21 MB at 100,000
// rows, about 78 MB at 1,000,000). releaseFreedHeap() returns the free pages
// of every arena to the system (glibc's malloc_trim); the memory stays the
// allocator's, and a later allocation there faults fresh pages in. Where the
// allocator has no such call it does nothing.
//
// It walks the whole heap and gives back one run of pages at a time, each a
// system call that every thread of the process feels: 60-260 ms at 100,000
// rows on a busy machine, during which an arena it is trimming is locked.
// So the program asks for it with releaseFreedHeapSoon(), once after a large
// piece of work (never per item): it runs on a thread of its own a moment
// later, when the window is done showing that work; requests meanwhile make
// one release.

namespace platform {

// Hands the freed memory back now, on the calling thread (any thread). True
// where some could be handed back.
bool releaseFreedHeap() noexcept;

inline constexpr int kHeapReleaseDelayMs = 1000;

// Main thread: releaseFreedHeap() on a thread of its own once delayMs have
// passed since the last request. Without an application object it runs at
// once.
void releaseFreedHeapSoon(int delayMs = kHeapReleaseDelayMs);
// A release asked for has not ended yet (main thread).
bool heapReleasePending();

} // namespace platform
