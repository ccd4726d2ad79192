#pragma once
// Uniform blocks: CPU-side arrays of Vector4 / Matrix / Matrix3x4 with a change counter. Every parameter
// reaches a program through one of these; each program remembers the counter it last uploaded and sends
// a member again only when the counter has moved. They are plain uniform arrays (glUniform4fv), not GL
// uniform buffer objects. Main thread only.
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector4.h"
#include "SDK/utils/Debug.h"

#include <cstdint>

class BaseData
{
public:
    virtual ~BaseData() = default;
    virtual void* GetData() = 0;
    virtual uint32_t GetByteSize() const = 0;
    virtual uint32_t GetChangeCount() const { return m_changeCount; }
    virtual void ResetChangeCount() { m_changeCount = 0; }

    void MarkChanged() { ++m_changeCount; }

protected:
    uint32_t m_changeCount = 0;
};

// An array of T uploaded as count elements (T is Vector4, Matrix or Matrix3x4: 1, 4 or 3 vec4 each).
template <typename T>
class UniformData : public BaseData
{
public:
    // Owns a new array of n zeroed elements (capacity = count = n).
    explicit UniformData(int32_t n) : m_data(new T[n > 0 ? n : 1]()), m_capacity(n > 0 ? n : 0), m_count(m_capacity), m_owned(true) {}
    // Over storage that someone else owns.
    UniformData(T* external, int32_t count) : m_data(external), m_capacity(count), m_count(count), m_owned(false) {}
    ~UniformData() override
    {
        if (m_owned)
            delete[] m_data;
    }
    UniformData(const UniformData&) = delete;
    UniformData& operator=(const UniformData&) = delete;

    void* GetData() override { return m_data; }
    uint32_t GetByteSize() const override { return static_cast<uint32_t>(m_capacity) * sizeof(T); }

    // For writers that fill the array in place: counts as a change.
    T* GetForWrite()
    {
        ++m_changeCount;
        return m_data;
    }
    const T* Data() const { return m_data; }
    int32_t GetCapacity() const { return m_capacity; }
    int32_t GetCount() const { return m_count; }
    // Number of vec4 the upload sends.
    int32_t GetVec4Count() const { return m_count * static_cast<int32_t>(sizeof(T) / 16); }

    // Vector4 only: stores the value and counts a change unless the element already equals it.
    void Set(int32_t index, const Vector4& value) requires(sizeof(T) == 16)
    {
        KV_ASSERT_MSG(index >= 0 && index < m_capacity, "Expression: index < count");
        if (index < 0 || index >= m_capacity)
            return;
        if (m_data[index] == value)
            return;
        m_data[index] = value;
        ++m_changeCount;
    }

private:
    T* m_data;
    int32_t m_capacity;
    int32_t m_count;
    bool m_owned;
};

// Per-scene values: asParam (6 vectors) and sunDir (1 vector) over one 112-byte storage. sunDir.xyz is unit
// length (the programs light with it as it is): straight up until a scene gives its sun.
class SceneData : public BaseData
{
public:
    SceneData() : asParam(m_storage, 6), sunDir(m_storage + 6, 1) { sunDir.Set(0, Vector4(0.0f, 1.0f, 0.0f, 0.0f)); }
    void* GetData() override { return m_storage; }
    uint32_t GetByteSize() const override { return sizeof(m_storage); }
    uint32_t GetChangeCount() const override { return asParam.GetChangeCount() + sunDir.GetChangeCount(); }
    void ResetChangeCount() override
    {
        asParam.ResetChangeCount();
        sunDir.ResetChangeCount();
    }

private:
    Vector4 m_storage[7];

public:
    UniformData<Vector4> asParam;
    UniformData<Vector4> sunDir;
};

// Per-frame values: the transposed projection-view matrix, the camera position, the player's bounds.
class FrameData : public BaseData
{
public:
    FrameData() : pvMatT(&m_matrix, 1), camPos(&m_vectors[0], 1), playerBB(&m_vectors[1], 1) {}
    void* GetData() override { return &m_matrix; }
    uint32_t GetByteSize() const override { return 96; }
    uint32_t GetChangeCount() const override
    {
        return pvMatT.GetChangeCount() + camPos.GetChangeCount() + playerBB.GetChangeCount();
    }
    void ResetChangeCount() override
    {
        pvMatT.ResetChangeCount();
        camPos.ResetChangeCount();
        playerBB.ResetChangeCount();
    }

private:
    Matrix m_matrix;
    Vector4 m_vectors[2];

public:
    UniformData<Matrix> pvMatT;
    UniformData<Vector4> camPos;
    UniformData<Vector4> playerBB;
};

// The two cascade projection matrices of the shadow maps.
class CSMData : public BaseData
{
public:
    CSMData() : prjMat0(&m_matrices[0], 1), prjMat1(&m_matrices[1], 1) {}
    void* GetData() override { return m_matrices; }
    uint32_t GetByteSize() const override { return sizeof(m_matrices); }
    uint32_t GetChangeCount() const override { return prjMat0.GetChangeCount() + prjMat1.GetChangeCount(); }
    void ResetChangeCount() override
    {
        prjMat0.ResetChangeCount();
        prjMat1.ResetChangeCount();
    }

private:
    Matrix3x4 m_matrices[2] = {};

public:
    UniformData<Matrix3x4> prjMat0;
    UniformData<Matrix3x4> prjMat1;
};
