// Memory for bulk work (sorting, column stores): what a large block may ask of the system.
#pragma once

#include <cstddef>

// Advice to the system on a block that bulk work fills at once: HugePages asks for whole 2 MiB pages (a few faults
// instead of one per 4 KiB), Populate for its pages to be made now rather than by a fault on each first touch. Only
// requests: where the system refuses them, the memory is as usual.
void AdviseBulkMemory(void* Block, std::size_t Bytes, bool HugePages, bool Populate);
