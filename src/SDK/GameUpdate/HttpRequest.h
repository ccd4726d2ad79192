#pragma once
// One HTTP transfer over libcurl's easy interface, run to its end on the calling thread: a GET of a URL, or
// a multipart form POST (form mode) with parts added through libcurl's mime calls. The body and headers are
// collected in memory (or into a caller's buffer) and may also be written to files in the user folder.
// Progress and the outcome go to an RHttpRequestListener on the same thread.
//
// Limits every transfer keeps: http and https only, no redirects, TLS verification always on (SetCaFile names
// another authority), plain http only to a loopback host (anything else is refused unsent), a connect time-out
// and a whole-request time-out, an end when the download stays below 1 byte/s for the low-speed time, and a
// body or header block over HTTP_MAX_REPLY_BYTES fails the transfer. Only the URL is logged: callers keep
// keys and login data in the form, never in the URL.
// InitHttpTransfers (libcurl's global initialisation) runs once on the main thread at start-up.
#include "SDK/DataStructures/Array.h"

#include <cstddef>
#include <cstdint>

class HttpRequest;
class DataBuffer;
class DataBufferExpandable;
class File;

constexpr int HTTP_MAX_REPLY_BYTES = 16 * 1024 * 1024;
constexpr int HTTP_CONNECT_TIMEOUT_S = 10;
constexpr int HTTP_REQUEST_TIMEOUT_S = 30;
constexpr int HTTP_LOW_SPEED_TIME_S = 30;
// m_result of a URL refused before any transfer (not http or https, plain http to a non-loopback host,
// too long).
constexpr int HTTP_RESULT_REFUSED = -1;

class RHttpRequestListener
{
public:
    // During the transfer: 0 lets it go on, anything else aborts it.
    virtual int OnProgress(HttpRequest* request) = 0;
    virtual void OnDone(HttpRequest* request) = 0;
    virtual void OnFailed(HttpRequest* request) = 0;

protected:
    ~RHttpRequestListener() = default;
};

// libcurl's global initialisation, once per process; call on the main thread before any worker starts. It
// also arranges for CloseHttpTransfers to run at exit, before the TLS library's own clean-up.
bool InitHttpTransfers();
// Ends transfers for the rest of the process: a transfer under way is aborted at its next progress call, new
// forms and transfers are refused, and the call waits (at most waitMs) until no request object is left alive.
// Run at exit: a worker still inside a transfer while exit tears the TLS library down would crash the program
// after its work was done.
void CloseHttpTransfers(int waitMs);
// True when the URL's host is 127.0.0.1 (any 127.x), ::1 or "localhost".
bool IsLoopbackUrl(const char* url);

class HttpRequest
{
public:
    HttpRequest();
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    void SetFormMode() { m_formMode = 1; }
    // The texts are kept by pointer: they must live until the transfer ends.
    void SetUrl(const char* url) { m_url = url; }
    void SetBodyFile(const char* name) { m_bodyFileName = name; }
    void SetHeaderFile(const char* name) { m_headerFileName = name; }
    void SetListener(RHttpRequestListener* listener) { m_listener = listener; }
    void SetBodyBuffer(uint8_t* target, int size);
    void SetHeaderBuffer(uint8_t* target, int size);
    // Seconds; 0 or less keeps the default.
    void SetTimeouts(int connectSeconds, int requestSeconds, int lowSpeedSeconds);
    // A PEM file of the authority that signs the server's certificate (kept by pointer); null: the system's.
    void SetCaFile(const char* path) { m_caFile = path; }

    // Form parts, only in form mode.
    void AddFormString(const char* name, const char* text);
    void AddFormData(const char* name, const void* data, int length);
    void AddFormBuffer(const char* name, DataBufferExpandable* buffer);
    void AddFormInt(const char* name, int value);
    void AddFormInt64(const char* name, int64_t value);

    // Runs the transfer; the outcome is GetResult and the listener call. Always 0.
    int Perform();
    int GetResult() const { return m_result; }
    const uint8_t* GetBody() const { return m_bodyTarget ? m_bodyTargetStart : m_bodyData; }
    int GetBodyLength() const { return m_bodyLength; }
    const uint8_t* GetHeaders() const { return m_headerTarget ? m_headerTargetStart : m_headerData; }
    int GetHeaderLength() const { return m_headerLength; }
    // Downloaded / total, -1 while the total is unknown.
    float GetProgress() const;
    // Bytes received so far and the announced total (0 while unknown), as the progress callback last saw them.
    double GetDownloaded() const { return m_downloaded; }
    double GetDownloadTotal() const { return m_downloadTotal; }
    long GetHttpStatus() const { return m_httpStatus; }

private:
    static size_t WriteBody(char* data, size_t size, size_t count, void* self);
    static size_t WriteHeader(char* data, size_t size, size_t count, void* self);
    static int Progress(void* self, int64_t downloadTotal, int64_t downloaded, int64_t uploadTotal,
                        int64_t uploaded);
    bool EnsureMime();

    int m_formMode = 0;
    void* m_curl = nullptr;
    int m_result = 0;
    void* m_mime = nullptr; // curl_mime*
    const char* m_url = nullptr;
    const char* m_bodyFileName = nullptr;
    const char* m_headerFileName = nullptr;
    const char* m_caFile = nullptr;
    File* m_bodyFile = nullptr;
    File* m_headerFile = nullptr;
    uint8_t* m_bodyTarget = nullptr;
    uint8_t* m_bodyTargetStart = nullptr;
    int m_bodyTargetSize = 0;
    int m_bodyLength = 0;
    uint8_t* m_headerTarget = nullptr;
    uint8_t* m_headerTargetStart = nullptr;
    int m_headerTargetSize = 0;
    int m_headerLength = 0;
    uint8_t* m_headerData = nullptr;
    uint8_t* m_bodyData = nullptr;
    int m_headerCapacity = 0;
    int m_bodyCapacity = 0;
    bool m_tooLarge = false;
    RHttpRequestListener* m_listener = nullptr;
    double m_downloadTotal = 0.0;
    double m_downloaded = 0.0;
    double m_uploadTotal = 0.0;
    double m_uploaded = 0.0;
    Array<DataBuffer*> m_formBuffers;
    int m_connectTimeout = HTTP_CONNECT_TIMEOUT_S;
    int m_requestTimeout = HTTP_REQUEST_TIMEOUT_S;
    int m_lowSpeedTime = HTTP_LOW_SPEED_TIME_S;
    long m_httpStatus = 0;
};
