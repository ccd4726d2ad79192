/*
 * Manages a named block of memory that several processes can map. The public calls follow one
 * path: Prepare checks and stores the request, a virtual Create, Open or Close does the system
 * work and reports only through `succeeded`, and FinishOpening or ClearFields settles the
 * remaining state. While a block is closed the getters refuse to answer and clear the same flag,
 * so callers read Succeeded() right after the call it concerns.
 */
#include "platforms/server/ipc/SharedMemoryInterface.h"

#include "SDK/utils/Debug.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

SharedMemoryInterface::~SharedMemoryInterface()
{
    // The derived part is already destroyed here, so a virtual Close would reach the base version
    // and unmap nothing. That is why closing has to happen earlier.
    if (isOpen)
    {
        static bool ignore = false;
        if (!ignore && ReportAssert("ERROR", "Shared memory not freed.", __FILE__, __LINE__, &ignore))
            DebugBreakHere();
    }
    free(name);
    name = nullptr;
}

// Leaves `succeeded` untouched, so a failed opening can still be read after the fields are gone.
void SharedMemoryInterface::ClearFields()
{
    mode = viewKind = 0;
    free(name);
    name = nullptr;
    size = 0;
    address = nullptr;
    isOpen = isCreator = false;
}

bool SharedMemoryInterface::RefuseWhenClosed()
{
    if (isOpen)
        return false;
    succeeded = false;
    return true;
}

void SharedMemoryInterface::FinishOpening()
{
    KV_ASSERT_MSG(succeeded, "Expression: Succeeded()");
    if (!succeeded)
    {
        ClearFields();
        return;
    }
    isOpen = true;
}

bool SharedMemoryInterface::Prepare(const char* blockName, int blockMode, int blockViewKind, int blockSize,
                                    void* requestedAddress)
{
    // An already open block keeps its fields when a second opening is refused; only the success
    // flag drops. Size 0 is accepted, a negative one is not.
    if (isOpen || blockSize < 0 || blockMode == 0 || blockViewKind == 0 || !blockName)
    {
        succeeded = false;
        return false;
    }
    free(name);
    // A private copy, so the caller's text may go away. It comes from malloc and must be released
    // with free, not delete.
    name = strdup(blockName);
    mode = blockMode;
    viewKind = blockViewKind;
    size = blockSize;
    address = requestedAddress;
    isOpen = false;
    succeeded = false;
    return name != nullptr;
}

void SharedMemoryInterface::CreateSharedMemory(const char* blockName, int blockMode, int blockViewKind,
                                               int blockSize, void* requestedAddress)
{
    if (!Prepare(blockName, blockMode, blockViewKind, blockSize, requestedAddress))
        return;
    // Close reads this to decide whether to remove the name, so it has to be set before the block
    // counts as open.
    isCreator = true;
    Create();
    FinishOpening();
}

void SharedMemoryInterface::OpenSharedMemory(const char* blockName, int blockMode, int blockViewKind,
                                             int blockSize, void* requestedAddress)
{
    if (!Prepare(blockName, blockMode, blockViewKind, blockSize, requestedAddress))
        return;
    isCreator = false;
    Open();
    FinishOpening();
}

void SharedMemoryInterface::CloseSharedMemory()
{
    if (RefuseWhenClosed())
        return;
    Close();
    KV_ASSERT_MSG(succeeded, "Expression: Succeeded()");
    bool result = succeeded;
    ClearFields();
    succeeded = result;
}

const char* SharedMemoryInterface::GetName()
{
    if (RefuseWhenClosed())
        return nullptr;
    return name;
}

int SharedMemoryInterface::GetSize()
{
    if (RefuseWhenClosed())
        return -1;
    return size;
}

void* SharedMemoryInterface::GetAddress()
{
    if (RefuseWhenClosed())
        return nullptr;
    return address;
}

// The base primitives just report failure, so a class that does not override Create and Open can
// never reach the open state.
void SharedMemoryInterface::Create() { isOpen = isCreator = succeeded = false; }
void SharedMemoryInterface::Open() { isOpen = isCreator = succeeded = false; }
void SharedMemoryInterface::Close() { isOpen = isCreator = succeeded = false; }

SharedMemory::~SharedMemory() { mapping = -1; }

bool SharedMemory::MapView(int fd)
{
    int protection = mode == SHARED_MEMORY_READ ? PROT_READ : PROT_READ | PROT_WRITE;
    // Private mapping keeps writes inside this process, which also lets Open use a read-only
    // descriptor for a writable copy-on-write view.
    int flags = viewKind == SHARED_MEMORY_VIEW_COPY_ON_WRITE ? MAP_PRIVATE : MAP_SHARED;
    // An empty block still maps one page so that the view has an address.
    size_t length = size > 0 ? static_cast<size_t>(size) : 1;
    void* view = mmap(address, length, protection, flags, fd, 0);
    if (view == MAP_FAILED)
        return false;
    address = view;
    return true;
}

void SharedMemory::Create()
{
    // The creator needs write access to size the block, whatever view it asks for.
    int fd = shm_open(name, O_CREAT | O_EXCL | O_RDWR, 0600);
    if (fd < 0 && errno == EEXIST)
    {
        // A name left over from an earlier block is removed and creation tried once more.
        // Processes still mapping the old block keep their memory, but no longer share it with new
        // openers.
        shm_unlink(name);
        fd = shm_open(name, O_CREAT | O_EXCL | O_RDWR, 0600);
    }
    if (fd < 0)
    {
        succeeded = false;
        return;
    }
    // A new object has length 0, and touching a mapped page beyond its end raises a bus error, so
    // it is sized before mapping. On failure both the descriptor and the name are undone.
    if (ftruncate(fd, size > 0 ? size : 1) != 0 || !MapView(fd))
    {
        close(fd);
        shm_unlink(name);
        succeeded = false;
        return;
    }
    mapping = fd;
    succeeded = true;
}

void SharedMemory::Open()
{
    bool readOnly = mode == SHARED_MEMORY_READ || viewKind == SHARED_MEMORY_VIEW_COPY_ON_WRITE;
    int fd = shm_open(name, readOnly ? O_RDONLY : O_RDWR, 0);
    if (fd < 0)
    {
        succeeded = false;
        return;
    }
    if (!MapView(fd))
    {
        close(fd);
        succeeded = false;
        return;
    }
    mapping = fd;
    succeeded = true;
}

void SharedMemory::Close()
{
    // Must be the same length MapView used, including 1 for an empty block.
    size_t length = size > 0 ? static_cast<size_t>(size) : 1;
    if (!address || munmap(address, length) != 0)
    {
        succeeded = false;
        return;
    }
    succeeded = close(mapping) == 0;
    // Removing the name only stops later openings; views already mapped elsewhere stay valid until
    // they are unmapped.
    if (isCreator && name)
        shm_unlink(name);
    mapping = -1;
}
