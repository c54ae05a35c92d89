#pragma once
// The game's own heap, counted by owner, beside the process's resident size
// (the window's --bench-frames report).
//
// | owner      | counted where                                                |
// |------------|--------------------------------------------------------------|
// | New        | operator new/delete of the program (heap_new.cpp, linked     |
// |            | into the oreworks executable only; tests count on their own) |
// | Sqlite     | the store's SQLite allocator (prefs_sqlite.cpp), blocks it   |
// |            | keeps for reuse included                                     |
// | Bullet     | btAlignedAllocSetCustom, set by InstallHeapCounters          |
// | Navigation | Recast's and Detour's custom allocators, the same            |
// Everything else the process holds is not the game's: the GL driver (on a
// software rasteriser its framebuffers, textures and compiled shaders), the
// audio library, the C runtime, the code itself. Counts are blocks' usable
// sizes, so they match what the allocator hands out. Atomic: any thread.
#include <cstdint>

namespace platform::heap {

enum class Owner : uint8_t { New, Sqlite, Bullet, Navigation, Count };

void Add(Owner owner, int64_t bytes);
int64_t Bytes(Owner owner);
int64_t GameBytes();  // all owners together

// True when the program counts operator new (heap_new.cpp is linked in).
bool NewCounted();
void MarkNewCounted();

// Routes Bullet's, Recast's and Detour's allocations through the counters.
// Call once, before the first physics world or navigation mesh exists (a
// block made before it would be freed uncounted). No effect in the browser.
void InstallHeapCounters();
// True when the navigation backend's library is counted (Recast and Detour; the grid has none).
bool NavigationCounted();

// The usable size of a block from malloc (what the counters add and take away).
int64_t UsableSize(void* block);

// The process's resident set in bytes; -1 where the system does not say.
int64_t ResidentBytes();

}  // namespace platform::heap
