#pragma once
// A device for the appliers' unit tests: it records every target it is sent and answers from
// a script, each answer chosen by the longest target prefix the script knows (a list of
// answers is given one by one, its last one repeated); anything else is answered "OK".
#include "settings/SettingsRequests.h"

#include <map>
#include <string>
#include <vector>

namespace quillon::testing {

inline HttpReply Answer(std::string body)
{
    return {static_cast<int>(body.size()), std::move(body)};
}
inline HttpReply Failure(int result = HttpResult::ErrorReply)
{
    return {result, ""};
}

class ScriptedDevice final : public SettingsRequests
{
public:
    void On(const std::string& prefix, std::vector<HttpReply> answers)
    {
        m_script[prefix] = std::move(answers);
    }
    void On(const std::string& prefix, HttpReply answer) { On(prefix, std::vector<HttpReply>{answer}); }

    HttpReply Get(const std::string& target) override
    {
        sent.push_back(target);
        std::vector<HttpReply>* answers = nullptr;
        std::size_t longest = 0;
        for (auto& [prefix, list] : m_script) {
            if (target.compare(0, prefix.size(), prefix) == 0 && prefix.size() >= longest) {
                answers = &list;
                longest = prefix.size();
            }
        }
        if (!answers)
            return Answer("OK\n");
        const HttpReply reply = answers->front();
        if (answers->size() > 1)
            answers->erase(answers->begin());
        return reply;
    }
    bool Pause(std::chrono::milliseconds) override
    {
        ++pauses;
        return true;
    }

    std::vector<std::string> sent;
    int pauses = 0;

private:
    std::map<std::string, std::vector<HttpReply>> m_script;
};

} // namespace quillon::testing
