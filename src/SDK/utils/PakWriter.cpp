/*
 * Streams members one after another into a ZIP through minizip, in the order Open, AddMember,
 * Close. A failed or refused member clears a shared flag that stays cleared, so Close reports
 * failure even if later members went in.
 */
#include "SDK/utils/PakWriter.h"

#include "SDK/utils/FileSystem.h"

#include <cstring>

#include <minizip/zip.h>

bool PakWriter::Open(const char* path)
{
    Close();
    m_zip = path ? zipOpen64(path, APPEND_STATUS_CREATE) : nullptr;
    m_ok = m_zip != nullptr;
    return m_ok;
}

bool PakWriter::AddMember(const char* name, const void* bytes, int size)
{
    if (!m_zip || !IsSafeRelativeName(name) || size < 0 || (size > 0 && !bytes))
    {
        m_ok = false;
        return false;
    }
    zip_fileinfo info;
    memset(&info, 0, sizeof(info));
    info.tmz_date.tm_year = 2020;
    info.tmz_date.tm_mday = 1;
    bool ok = zipOpenNewFileInZip64(m_zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, size >= 0x7FFFFFFF) == ZIP_OK;
    if (ok && size > 0)
        ok = zipWriteInFileInZip(m_zip, bytes, static_cast<unsigned>(size)) == ZIP_OK;
    // The close call stands left of && so that it runs even after a failed write; swapping the
    // operands would leave the member open.
    ok = zipCloseFileInZip(m_zip) == ZIP_OK && ok;
    m_ok = m_ok && ok;
    return ok;
}

bool PakWriter::Close()
{
    if (!m_zip)
        return false;
    bool ok = zipClose(m_zip, nullptr) == ZIP_OK && m_ok;
    m_zip = nullptr;
    m_ok = false;
    return ok;
}
