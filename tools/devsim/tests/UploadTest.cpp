/*
 * Tests for MultipartParser and for the update block of ParseFleet. The parser is built with a
 * boundary and a keep limit. It is fed a body in pieces, then closed with Finish, and only then
 * read through Parts, Fault and EpilogueBytes. A good body must parse the same however it is
 * split. Each broken body must leave a Fault that names the problem. The fleet test checks the
 * update defaults, parsed values and refused fields, and that refusals name the device.
 */
#include "Fleet.h"
#include "MultipartParser.h"

#include <gtest/gtest.h>

namespace devsim {
namespace {

// The boundary is stored without its leading dashes, and Body adds "--" before each use.
const std::string kBoundary = "---------------------------7d72d818540206";

// Builds a two-part form: "file1" holding the content and "submit" holding "Apply". After the
// closing boundary comes a single NUL byte, which the parser must count as one epilogue byte.
std::string Body(const std::string& content)
{
    return "--" + kBoundary +
           "\r\nContent-Disposition: form-data; name=\"file1\"; filename=\"x.upg\"\r\nContent-Type: "
           "application/x-gzip-compressed\r\n\r\n" +
           content + "\r\n--" + kBoundary +
           "\r\nContent-Disposition: form-data; name=\"submit\"\r\n\r\nApply\r\n--" + kBoundary + "--\r\n" +
           std::string(1, '\0');
}

TEST(Multipart, PartsComeThroughWhateverTheChunking)
{
    // Content that holds almost-delimiters.
    const std::string content =
        "abc\r\n--" + kBoundary.substr(0, 20) + "\r\n-" + std::string(5000, 'z') + "\r\n";
    const std::string body = Body(content);
    // Chunks of 1 byte split every delimiter at every position. The sizes 7 and 45 split them at
    // uneven points, and the whole-body size feeds everything in one call.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{45}, body.size()}) {
        // A keep limit of 16 means each part keeps at most its first 16 bytes, while size still
        // counts all of them.
        MultipartParser parser(kBoundary, 16);
        for (std::size_t at = 0; at < body.size(); at += chunk)
            ASSERT_TRUE(parser.Feed(std::string_view(body).substr(at, chunk))) << parser.Fault();
        ASSERT_TRUE(parser.Finish()) << parser.Fault();
        ASSERT_EQ(parser.Parts().size(), 2u);
        EXPECT_EQ(parser.Parts()[0].name, "file1");
        EXPECT_EQ(parser.Parts()[0].filename, "x.upg");
        EXPECT_EQ(parser.Parts()[0].size, content.size());
        // Only the first 16 content bytes are kept, even though size above reports all of them.
        EXPECT_EQ(parser.Parts()[0].kept, content.substr(0, 16));
        EXPECT_EQ(parser.Parts()[1].kept, "Apply");
        EXPECT_FALSE(parser.Parts()[1].filename);
        EXPECT_EQ(parser.EpilogueBytes(), 1u);
    }
}

// Each broken body must produce a Fault that contains the quoted phrase.
TEST(Multipart, BrokenBodiesSayWhatIsWrong)
{
    const std::string good = Body("data");
    struct Case
    {
        std::string body;
        const char* says;
    };
    const Case cases[] = {
        {"preamble\r\n" + good, "does not start with the boundary"},
        {good.substr(0, good.size() - 10), "ended before the closing boundary"},
        {"--" + kBoundary + "\r\nContent-Type: text/plain\r\n\r\nx\r\n--" + kBoundary + "--\r\n",
         "no Content-Disposition"},
        {"--" + kBoundary + "\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\nx", "not form-data"},
        {"--" + kBoundary + "\r\nContent-Disposition: form-data\r\n\r\nx", "has no name"},
        {"--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"a\"\nX: y\r\n\r\n",
         "does not end with CR LF"},
        {"--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"a\"\r\nX-Y\r\n\r\n",
         "not \"Name: value\""},
        {"--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n--" + kBoundary +
             "xx",
         "neither CR LF nor"},
        {"--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n--" + kBoundary +
             "--xx",
         "closing boundary does not end"},
    };
    for (const Case& c : cases) {
        // A keep limit of 0 is used because only the fault text matters here.
        MultipartParser parser(kBoundary, 0);
        const bool fed = parser.Feed(c.body);
        const bool finished = parser.Finish();
        // Some faults show up during Feed and others only at Finish, as with the truncated body.
        // So only the pair must fail, and Finish is called even after a failed Feed.
        EXPECT_FALSE(fed && finished) << c.says;
        EXPECT_NE(parser.Fault().find(c.says), std::string::npos) << parser.Fault();
    }
}

TEST(UpdateFleet, DefaultsValuesAndRefusals)
{
    // The camera object is left open, so each use adds its extra fields and then the closing
    // brace.
    const std::string camera =
        R"({"kind": "camera", "address": "192.168.0.2", "mac": "00:1A:2B:00:00:01", "firmware": "R2K-T7Q-K3")";
    // With no update block, the device gets the form action "upgrade.cgi" and no upload fault.
    const Fleet plain = ParseFleet(R"({"devices": [)" + camera + "}]}");
    EXPECT_EQ(plain.devices[0].update.formAction, "upgrade.cgi");
    EXPECT_EQ(plain.devices[0].update.fault, UploadFault::None);
    const Fleet knobs = ParseFleet(R"({"devices": [)" + camera +
                                   R"(, "update": {"fault": "wrong_version", "version_after": "X",
                                   "config": ["a", "b"], "file_field": "f"}}]})");
    EXPECT_EQ(knobs.devices[0].update.fault, UploadFault::WrongVersion);
    EXPECT_EQ(knobs.devices[0].update.versionAfter, "X");
    EXPECT_EQ(knobs.devices[0].update.config, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(knobs.devices[0].update.fileField, "f");

    // Each pair holds an update field, which must be refused, and a fragment the FleetError
    // message must contain.
    const std::pair<const char*, const char*> refusals[] = {
        {R"("update": {"fault": "loud"})", "\"update\".fault"},
        {R"("update": {"colour": "red"})", "unknown field \"colour\""},
        {R"("update": {"config": 3})", "\"update\".config"},
        {R"("update": 1)", "expected an object"},
    };
    for (const auto& [field, says] : refusals) {
        try {
            ParseFleet(R"({"devices": [)" + camera + ", " + field + "}]}");
            ADD_FAILURE() << field << " was accepted";
        } catch (const FleetError& error) {
            EXPECT_NE(std::string(error.what()).find(says), std::string::npos) << error.what();
            // Every refusal must also name the device it came from, here the first one.
            EXPECT_NE(std::string(error.what()).find("devices[0]"), std::string::npos) << error.what();
        }
    }
}

} // namespace
} // namespace devsim
