#pragma once
// A named shared-memory block: an abstract interface with the mode, view kind, name, size and mapped
// address, plus the POSIX implementation `SharedMemory` (shm_open + mmap). The reporting wrappers call
// the primitives and report a failure through ReportAssert. A block must be closed before destruction.

enum SharedMemoryMode
{
    SHARED_MEMORY_READ = 1,
    SHARED_MEMORY_WRITE = 2,
    SHARED_MEMORY_ALL_ACCESS = 3,
};

enum SharedMemoryView
{
    SHARED_MEMORY_VIEW_SHARED = 1,
    SHARED_MEMORY_VIEW_COPY_ON_WRITE = 2,
};

class SharedMemoryInterface
{
public:
    SharedMemoryInterface() = default;
    SharedMemoryInterface(const SharedMemoryInterface&) = delete;
    SharedMemoryInterface& operator=(const SharedMemoryInterface&) = delete;
    virtual ~SharedMemoryInterface();

    // requestedAddress is a hint; the view may be mapped elsewhere (GetAddress tells where).
    void CreateSharedMemory(const char* blockName, int blockMode, int blockViewKind, int blockSize,
                            void* requestedAddress);
    void OpenSharedMemory(const char* blockName, int blockMode, int blockViewKind, int blockSize,
                          void* requestedAddress);
    void CloseSharedMemory();

    // Each of these clears the success flag when the block is closed.
    const char* GetName();
    int GetSize();
    void* GetAddress();
    bool Succeeded() const { return succeeded; }
    bool IsOpen() const { return isOpen; }

protected:
    virtual void Create();
    virtual void Open();
    virtual void Close();

    void ClearFields();
    // Clears the success flag and answers true when the block is not open.
    bool RefuseWhenClosed();
    // Settles the state after Create/Open: open on success, cleared on failure.
    void FinishOpening();
    bool Prepare(const char* blockName, int blockMode, int blockViewKind, int blockSize, void* requestedAddress);

    int mode = 0;
    int viewKind = 0;
    char* name = nullptr;
    int size = 0;
    void* address = nullptr;
    bool isOpen = false;
    bool isCreator = false;
    bool succeeded = true;
};

class SharedMemory : public SharedMemoryInterface
{
public:
    SharedMemory() = default;
    ~SharedMemory() override;

protected:
    void Create() override;
    void Open() override;
    void Close() override;

private:
    bool MapView(int fd);
    int mapping = -1;
};
