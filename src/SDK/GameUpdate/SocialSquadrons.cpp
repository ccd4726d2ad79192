#include "SDK/GameUpdate/SocialSquadrons.h"

#include "SDK/GameUpdate/ServerJobSupport.h"
#include "SDK/GameUpdate/ServerListeners.h"

#include <cstring>
#include <string>

namespace
{
constexpr int kSquadCommandCreate = 2;
constexpr int kSquadCommandUpdateTag = 14;
constexpr int kSquadSlotCreate = 2;
constexpr int kSquadSlotUpdateTag = 3;
constexpr int kSquadErrorTagFormat = 19;
constexpr size_t kSquadTextMax = 255; // characters kept of each text sent

// The texts a squad job sends, copied when posted.
struct SquadTexts
{
    std::string name, tag, message;
};

std::string SquadCopy(const char* text) { return text ? std::string(text, strnlen(text, kSquadTextMax)) : std::string(); }

void SquadRelease(void* argument) { delete static_cast<SquadTexts*>(argument); }

void AddUserId(ServerRequestParams& request)
{
    request.AddInt("userId", static_cast<int>(GetServerCommand()->GetUserId()));
}

void CreateSquadJob(void* argument)
{
    const SquadTexts* texts = static_cast<SquadTexts*>(argument);
    ServerRequestParams request;
    request.SetCommand(kSquadCommandCreate);
    server_jobs::AddHead(request, false);
    request.AddStringCopy("squadName", texts->name.c_str());
    request.AddStringCopy("squadTag", texts->tag.c_str());
    AddUserId(request);
    ServerRequestParams reply;
    if (server_jobs::SendChecked(request, reply, false, "create_squad"))
        GetServerCommand()->QueueCallback(reply.Find("id") ? reply.GetInt("id") : 0, 0, kSquadSlotCreate,
                                          LISTENER_PART_CONFIG);
    delete texts;
}

void UpdateSquadTagJob(void* argument)
{
    const SquadTexts* texts = static_cast<SquadTexts*>(argument);
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request;
    request.SetCommand(kSquadCommandUpdateTag);
    server_jobs::AddHead(request, false);
    request.AddStringCopy("squadName", texts->name.c_str());
    request.AddStringCopy("squadTag", texts->tag.c_str());
    request.AddStringCopy("squadMsg", texts->message.c_str());
    AddUserId(request);
    delete texts;
    ServerRequestParams reply;
    client->SendRequest(&request, &reply);
    if (!server_jobs::TestB(reply))
    {
        const int code = server_jobs::ReplyCode(reply);
        if (code == kSquadErrorTagFormat)
            client->ReportErrorText(SQUAD_TAG_FORMAT_TEXT);
        else
            client->ReportError(code, "update_squad_tag");
        return;
    }
    char* tag = nullptr;
    if (const char* kept = reply.Get("tag"))
    {
        const size_t length = strnlen(kept, kSquadTextMax);
        tag = new char[length + 1];
        memcpy(tag, kept, length);
        tag[length] = 0;
    }
    client->QueueCallback(reinterpret_cast<intptr_t>(tag), 0, kSquadSlotUpdateTag, LISTENER_PART_CONFIG);
}
} // namespace

SocialSquadrons* GetSocialSquadrons()
{
    static SocialSquadrons squadrons;
    return &squadrons;
}

int RequestCreateSquad(const char* name, const char* tag)
{
    return GetServerCommand()->PostRequest(&CreateSquadJob, new SquadTexts{SquadCopy(name), SquadCopy(tag), {}},
                                           &SquadRelease);
}

int RequestUpdateSquadTag(const char* name, const char* tag, const char* message)
{
    return GetServerCommand()->PostRequest(&UpdateSquadTagJob,
                                           new SquadTexts{SquadCopy(name), SquadCopy(tag), SquadCopy(message)},
                                           &SquadRelease);
}
