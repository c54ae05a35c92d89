#pragma once
// The game's own heap, counted by owner, beside the process's resident size
// (the window's --bench-frames report).
//
// | owner      | counted where                                                |
// |------------|--------------------------------------------------------------|
// | New        | operator new/delete of the program (heap_new.cpp, linked     |
// |            | into the oreworks executable only; tests count on their own) |
// | Sqlite     | the store's SQLite, live blocks (on the kept heap)           |
// | Bullet     | all of Bullet, live blocks (on the kept heap, through        |
// |            | btAlignedAllocSetCustom, set by physics at start-up)         |
// | Navigation | Recast's and Detour's custom allocators, set by              |
// |            | InstallHeapCounters                                          |
// | Kept       | the kept heap (kept_heap.h): objects, components and frame   |
// |            | lists while they live, and every idle block in its lists     |
// Everything else the process holds is not the game's: the GL driver (on a
// software rasteriser its framebuffers, textures and compiled shaders), the
// audio library, the C runtime, the code itself. Counts are blocks' usable
// sizes, so they match what the allocator hands out. Atomic: any thread.
#include <cstdint>

namespace platform::heap {

enum class Owner : uint8_t { New, Sqlite, Bullet, Navigation, Kept, Count };

void Add(Owner owner, int64_t bytes);
int64_t Bytes(Owner owner);
int64_t GameBytes();  // all owners together

// True when the program counts operator new (heap_new.cpp is linked in).
bool NewCounted();
void MarkNewCounted();

// Routes Recast's and Detour's allocations through the counters (Bullet's
// already go through the kept heap, which counts them). Call once, before
// the first navigation mesh exists (a block made before it would be freed
// uncounted). No effect in the browser.
void InstallHeapCounters();
// True when the navigation backend's library is counted (Recast and Detour; the grid has none).
bool NavigationCounted();

// The usable size of a block from malloc (what the counters add and take away).
int64_t UsableSize(void* block);

// The process's resident set in bytes; -1 where the system does not say.
int64_t ResidentBytes();

}  // namespace platform::heap
