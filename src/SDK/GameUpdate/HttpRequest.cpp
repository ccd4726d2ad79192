/*
 * Runs HTTP transfers through libcurl, blocking the calling thread until each one ends. A request
 * is set up first, with form parts creating the curl handle early; Perform then checks the URL,
 * configures the handle and lets libcurl call back into WriteHeader, WriteBody and Progress. Those
 * callbacks fill the request's own growing buffers or the caller's fixed ones, and the listener
 * hears the outcome last. A process-wide closed flag and a count of live request objects let the
 * exit handler abort running transfers and wait for their owners.
 */
#include "SDK/GameUpdate/HttpRequest.h"

#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace
{
// g_curlReady is written inside the call_once and read after it, which orders the two between
// threads, so it need not be atomic.
std::once_flag g_curlInit;
bool g_curlReady = false;

// Host part of "scheme://[user@]host[:port]/...", lower-cased, brackets of an IPv6 literal removed.
bool HttpUrlHost(const char* url, char* host, size_t capacity)
{
    const char* start = strstr(url, "://");
    if (!start || capacity == 0)
        return false;
    start += 3;
    const char* end = start;
    while (*end && *end != '/' && *end != '?' && *end != '#')
        ++end;
    for (const char* at = start; at < end; ++at)
        if (*at == '@')
            start = at + 1;
    const char* hostEnd = end;
    if (*start == '[')
    {
        ++start;
        const char* close = static_cast<const char*>(memchr(start, ']', static_cast<size_t>(end - start)));
        if (!close)
            return false;
        hostEnd = close;
    }
    else
    {
        const char* colon = static_cast<const char*>(memchr(start, ':', static_cast<size_t>(end - start)));
        if (colon)
            hostEnd = colon;
    }
    const size_t length = static_cast<size_t>(hostEnd - start);
    // A host that does not fit with its closing zero is refused, not cut, since a shortened name
    // could match a host it is not.
    if (length == 0 || length >= capacity)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        char c = start[i];
        host[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    host[length] = 0;
    return true;
}

// Folds only ASCII capitals of the text, so the prefix must be given in lower case. A text shorter
// than the prefix fails at its closing zero, before anything past it is read.
bool HttpStartsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix)
    {
        char c = *text;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != *prefix)
            return false;
    }
    return true;
}

// Appends n bytes to an owned buffer that grows by five times the chunk that did not fit.
bool HttpAppendChunk(uint8_t*& data, int& length, int& capacity, const char* chunk, size_t n)
{
    // The size of n is tested first, so that its casts to int below are in range. Comparing by
    // subtraction keeps length + n from overflowing.
    if (n > static_cast<size_t>(HTTP_MAX_REPLY_BYTES) || length > HTTP_MAX_REPLY_BYTES - static_cast<int>(n))
        return false;
    if (capacity - length < static_cast<int>(n))
    {
        // With 16384-byte chunks the first allocation is 81920 bytes and holds five of them; the
        // sixth grows it to 81920 + 81920 = 163840. When the limit caps the growth the chunk still
        // fits, because the test above has already bounded length + n.
        long long grown = static_cast<long long>(length) + 5LL * static_cast<long long>(n);
        if (grown > HTTP_MAX_REPLY_BYTES)
            grown = HTTP_MAX_REPLY_BYTES;
        // The result goes to a separate pointer: when realloc fails, the old block is still valid
        // and stays in data, where the destructor frees it.
        uint8_t* bigger = static_cast<uint8_t*>(realloc(data, static_cast<size_t>(grown)));
        if (!bigger)
            return false;
        data = bigger;
        capacity = static_cast<int>(grown);
    }
    memcpy(data + length, chunk, n);
    length += static_cast<int>(n);
    return true;
}
}

namespace
{
// Request objects alive on any thread, and whether the process has closed transfers for good.
std::atomic<int> g_liveRequests{0};
// Set once and never cleared. It is read before a transfer starts and again at each progress call
// during one.
std::atomic<bool> g_transfersClosed{false};

constexpr int kExitWaitMs = 3000;
void CloseHttpTransfersAtExit() { CloseHttpTransfers(kExitWaitMs); }
}

// The first call decides for the whole process: a failed global initialisation is not tried again.
// After closing, the answer is false even though curl itself started.
bool InitHttpTransfers()
{
    std::call_once(g_curlInit, [] {
        g_curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        // Registered after the TLS library registered its own clean-up (during curl's initialisation), so it
        // runs before it.
        if (g_curlReady)
            atexit(&CloseHttpTransfersAtExit);
    });
    return g_curlReady && !g_transfersClosed.load();
}

void CloseHttpTransfers(int waitMs)
{
    // Must come before the wait, since this flag is what makes running transfers abort and their
    // requests go away.
    g_transfersClosed.store(true);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs > 0 ? waitMs : 0);
    // Polls every 5 ms. The count is of request objects, not of transfers, so an idle HttpRequest
    // that stays alive holds the wait to its deadline. A negative waitMs counts as 0.
    while (g_liveRequests.load() > 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (g_liveRequests.load() > 0)
        DebugLog("\nhttp transfers closed with %d request(s) still alive", g_liveRequests.load());
}

bool IsLoopbackUrl(const char* url)
{
    char host[256];
    if (!url || !HttpUrlHost(url, host, sizeof(host)))
        return false;
    if (strcmp(host, "localhost") == 0 || strcmp(host, "::1") == 0)
        return true;
    // 127.0.0.0/8 written as a dotted quad.
    unsigned a, b, c, d;
    char tail;
    if (sscanf(host, "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) == 4)
        return a == 127 && b < 256 && c < 256 && d < 256;
    return false;
}

HttpRequest::HttpRequest() { g_liveRequests.fetch_add(1); }

// The handle goes before the form attached to it. After a Perform that ran, m_curl is already
// null.
HttpRequest::~HttpRequest()
{
    // A handle made for a form that was never performed.
    if (m_curl)
        curl_easy_cleanup(static_cast<CURL*>(m_curl));
    if (m_mime)
        curl_mime_free(static_cast<curl_mime*>(m_mime));
    free(m_bodyData);
    free(m_headerData);
    // Last on purpose: once the count reaches 0, CloseHttpTransfers may return and the exit go on,
    // so no curl call may follow.
    g_liveRequests.fetch_sub(1);
}

// The caller keeps ownership of the buffer. m_bodyTarget moves forward as data arrives, while
// m_bodyTargetStart stays for GetBody. Set it before Perform, because m_bodyLength is not reset
// here. A null target selects the request's own growing buffer.
void HttpRequest::SetBodyBuffer(uint8_t* target, int size)
{
    m_bodyTarget = target;
    m_bodyTargetStart = target;
    m_bodyTargetSize = size > 0 ? size : 0;
}

void HttpRequest::SetHeaderBuffer(uint8_t* target, int size)
{
    m_headerTarget = target;
    m_headerTargetStart = target;
    m_headerTargetSize = size > 0 ? size : 0;
}

void HttpRequest::SetTimeouts(int connectSeconds, int requestSeconds, int lowSpeedSeconds)
{
    if (connectSeconds > 0)
        m_connectTimeout = connectSeconds;
    if (requestSeconds > 0)
        m_requestTimeout = requestSeconds;
    if (lowSpeedSeconds > 0)
        m_lowSpeedTime = lowSpeedSeconds;
}

// Creates the form on the first part added. False means no form mode, closed transfers or a curl
// failure; the Add methods then drop their part without a report.
bool HttpRequest::EnsureMime()
{
    if (m_formMode != 1)
        return false;
    if (!m_mime)
    {
        // The form belongs to the handle that will carry it: made now, used by Perform, released there (before
        // the form itself, which the destructor frees).
        if (!m_curl && InitHttpTransfers())
            m_curl = curl_easy_init();
        if (m_curl)
            m_mime = curl_mime_init(static_cast<CURL*>(m_curl));
    }
    return m_mime != nullptr;
}

void HttpRequest::AddFormString(const char* name, const char* text)
{
    if (!name || !text || !EnsureMime())
        return;
    // libcurl copies both the name and the text, so the caller may free them as soon as this
    // returns.
    curl_mimepart* part = curl_mime_addpart(static_cast<curl_mime*>(m_mime));
    curl_mime_name(part, name);
    curl_mime_data(part, text, CURL_ZERO_TERMINATED);
}

void HttpRequest::AddFormData(const char* name, const void* data, int length)
{
    if (!name || (!data && length > 0) || length < 0 || !EnsureMime())
        return;
    curl_mimepart* part = curl_mime_addpart(static_cast<curl_mime*>(m_mime));
    curl_mime_name(part, name);
    curl_mime_data(part, static_cast<const char*>(data), static_cast<size_t>(length));
}

void HttpRequest::AddFormBuffer(const char* name, DataBufferExpandable* buffer)
{
    if (!buffer)
        return;
    m_formBuffers.Add(buffer);
    // The bytes up to the current position are copied now; what is written to the buffer later
    // does not reach the form.
    AddFormData(name, buffer->GetData(), buffer->GetPos());
}

void HttpRequest::AddFormInt(const char* name, int value)
{
    // The longest value, "-2147483648", takes 11 characters and a closing zero.
    char text[16];
    snprintf(text, sizeof(text), "%d", value);
    AddFormString(name, text);
}

void HttpRequest::AddFormInt64(const char* name, int64_t value)
{
    // The longest value, "-9223372036854775808", takes 20 characters and a closing zero.
    char text[24];
    snprintf(text, sizeof(text), "%" PRId64, value);
    AddFormString(name, text);
}

// Called by libcurl for each piece of the body, on the thread inside Perform. A caller's buffer
// that is full does not fail the transfer: with 100 bytes of room and 60-byte chunks, 60, then 40,
// then 0 bytes are copied, and the whole chunk is still reported as taken.
size_t HttpRequest::WriteBody(char* data, size_t size, size_t count, void* self)
{
    HttpRequest* request = static_cast<HttpRequest*>(self);
    const size_t n = size * count;
    if (request->m_bodyTarget)
    {
        const size_t room = static_cast<size_t>(request->m_bodyTargetSize - request->m_bodyLength);
        const size_t copied = n < room ? n : room;
        memcpy(request->m_bodyTarget, data, copied);
        request->m_bodyTarget += copied;
        request->m_bodyLength += static_cast<int>(copied);
    }
    else if (!HttpAppendChunk(request->m_bodyData, request->m_bodyLength, request->m_bodyCapacity, data, n))
    {
        // Past the reply limit: returning less than the chunk ends the transfer with an error.
        request->m_tooLarge = true;
        return 0;
    }
    // The file gets the full chunk, even the part that found no room in a caller's buffer.
    if (request->m_bodyFile)
        request->m_bodyFile->Write(data, static_cast<int>(n));
    return n;
}

// libcurl passes one header line per call, the status line included, so the length limit applies
// to all lines together. Overflow is handled as in WriteBody.
size_t HttpRequest::WriteHeader(char* data, size_t size, size_t count, void* self)
{
    HttpRequest* request = static_cast<HttpRequest*>(self);
    const size_t n = size * count;
    if (request->m_headerTarget)
    {
        const size_t room = static_cast<size_t>(request->m_headerTargetSize - request->m_headerLength);
        const size_t copied = n < room ? n : room;
        memcpy(request->m_headerTarget, data, copied);
        request->m_headerTarget += copied;
        request->m_headerLength += static_cast<int>(copied);
    }
    else if (!HttpAppendChunk(request->m_headerData, request->m_headerLength, request->m_headerCapacity, data, n))
    {
        request->m_tooLarge = true;
        return 0;
    }
    if (request->m_headerFile)
        request->m_headerFile->Write(data, static_cast<int>(n));
    return n;
}

int HttpRequest::Progress(void* self, int64_t downloadTotal, int64_t downloaded, int64_t uploadTotal,
                          int64_t uploaded)
{
    HttpRequest* request = static_cast<HttpRequest*>(self);
    // Stored before the listener is called, so that OnProgress can use GetProgress and the byte
    // getters for the current state.
    request->m_downloadTotal = static_cast<double>(downloadTotal);
    request->m_downloaded = static_cast<double>(downloaded);
    request->m_uploadTotal = static_cast<double>(uploadTotal);
    request->m_uploaded = static_cast<double>(uploaded);
    // A non-zero return makes libcurl abort, which Perform then reports through OnFailed. The
    // closed flag is tested first, so a listener cannot keep a transfer going during exit.
    if (g_transfersClosed.load())
        return 1;
    return request->m_listener ? request->m_listener->OnProgress(request) : 0;
}

float HttpRequest::GetProgress() const
{
    return m_downloadTotal == 0.0 ? -1.0f : static_cast<float>(m_downloaded / m_downloadTotal);
}

int HttpRequest::Perform()
{
    // Stands for every path that never reaches curl_easy_perform, including a failed
    // curl_easy_init, so those also end in OnFailed.
    m_result = HTTP_RESULT_REFUSED;
    const bool https = m_url && HttpStartsWithNoCase(m_url, "https://");
    const bool http = m_url && HttpStartsWithNoCase(m_url, "http://");
    if (!https && !http)
        DebugLog("\nrequest refused: not an http or https URL");
    else if (http && !IsLoopbackUrl(m_url))
        DebugLog("\nrequest refused: plain http to %s is allowed only to this machine", m_url);
    else if (g_transfersClosed.load())
        DebugLog("\nrequest refused: transfers are closed (the program is ending)");
    else if (!InitHttpTransfers())
        DebugLog("\nrequest refused: the HTTP library did not start");
    else
    {
        // A form has already made the handle in EnsureMime; a plain GET gets its handle here.
        if (!m_curl)
            m_curl = curl_easy_init();
        CURL* curl = static_cast<CURL*>(m_curl);
        if (curl)
        {
            curl_easy_setopt(curl, CURLOPT_URL, m_url);
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HttpRequest::WriteBody);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
            curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
            // libcurl leaves the progress callback uncalled by default. Without this line neither
            // the listener nor the closed flag could stop a transfer.
            curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
            curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &HttpRequest::Progress);
            curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &HttpRequest::WriteHeader);
            curl_easy_setopt(curl, CURLOPT_USERAGENT, "libcurl-agent/1.0");
            // Worker threads: no signals for time-outs. Only http(s), never followed elsewhere.
            curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
            curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_connectTimeout));
            curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(m_requestTimeout));
            // Together with the next option this ends a stalled transfer. It can act before the
            // whole-request time-out only when its time is the shorter of the two.
            curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_lowSpeedTime));
            // Stops a reply whose announced length is too big before its body is read. When no
            // length is announced, the limit in HttpAppendChunk does the work.
            curl_easy_setopt(curl, CURLOPT_MAXFILESIZE, static_cast<long>(HTTP_MAX_REPLY_BYTES));
            // The two checks complete each other: this one verifies the certificate chain, the
            // next one that the certificate was issued for the host in the URL.
            curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
            if (m_caFile && m_caFile[0])
                curl_easy_setopt(curl, CURLOPT_CAINFO, m_caFile);
            // Attaching the form turns the request into a multipart POST; without one it stays a
            // GET.
            if (m_mime)
                curl_easy_setopt(curl, CURLOPT_MIMEPOST, static_cast<curl_mime*>(m_mime));
            DebugLog("\n\nrequest on %s\n", m_url);
            if (m_bodyFileName)
                m_bodyFile = FileSystem::CreateUserFile(m_bodyFileName);
            if (m_headerFileName)
                m_headerFile = FileSystem::CreateUserFile(m_headerFileName);
            // Zero means the transfer completed, not that the server agreed: a 404 also gives 0
            // and leads to OnDone, so listeners need GetHttpStatus to tell them apart.
            m_result = static_cast<int>(curl_easy_perform(curl));
            if (m_tooLarge && m_result != 0)
                DebugLog("\nrequest on %s: the reply passed %d bytes", m_url, HTTP_MAX_REPLY_BYTES);
            // Has to be read before the clean-up on the next line, which destroys the handle that
            // holds it.
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &m_httpStatus);
            curl_easy_cleanup(curl);
            m_curl = nullptr;
            // Both files are closed before the listener is called, so OnDone can open them and
            // find the complete content.
            if (m_bodyFile)
            {
                m_bodyFile->Close();
                delete m_bodyFile;
                m_bodyFile = nullptr;
            }
            if (m_headerFile)
            {
                m_headerFile->Close();
                delete m_headerFile;
                m_headerFile = nullptr;
            }
        }
    }
    // Called for refused requests too, so a listener gets exactly one of the two calls per
    // Perform.
    if (m_listener)
    {
        if (m_result == 0)
            m_listener->OnDone(this);
        else
            m_listener->OnFailed(this);
    }
    return 0;
}
