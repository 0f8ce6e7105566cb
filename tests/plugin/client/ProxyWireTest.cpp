// The service binding on its own: endpoint and action rules, the HTTP and
// SOAP form of a request, and the lenient reading of replies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HttpRecorder.h"
#include "SoapMessage.h"
#include "ZantrixServiceConfig.h"
#include "ZantrixServiceSoapProxy.h"

namespace {

const std::string kNs = ZX_SERVICE_NAMESPACE;
// Has no leading slash because the recorder's base URL ends in one; the request target is
// therefore "/" followed by this path.
const char* kPath = "tessavo/services/zantrixservice.asmx";

class ProxyWireTest : public ::testing::Test {
protected:
    HttpRecorder server;
    ZantrixServiceSoapProxy proxy;
    std::string endpoint;

    void SetUp() override {
        ASSERT_TRUE(server.Running());
        endpoint = server.BaseURL() + kPath;
        // A positive time-out counts seconds for the gSOAP runtime, a negative one microseconds.
        proxy.connect_timeout = 5;
        proxy.recv_timeout = 5;
        proxy.send_timeout = 5;
    }
    // Replaces the handler for the requests that follow. The lambda copies its arguments because
    // it runs after this method has returned.
    void Reply(const std::string& bodyXml, bool soap11 = false) {
        server.SetHandler([=](const RecordedRequest&) { return ScriptedReply::Soap(bodyXml, kNs, soap11); });
    }
    // Gives an empty record when nothing arrived, so a test fails on its comparisons instead of
    // reading past an empty list.
    RecordedRequest Last() {
        auto all = server.Requests();
        return all.empty() ? RecordedRequest() : all.back();
    }
};

// Sends one call with an ordinary text, an empty text and a negative number, then checks the
// reply, the HTTP headers and the envelope in turn. The empty itemID must still go out as an
// element, which is why three fields are expected.
TEST_F(ProxyWireTest, RequestCarriesActionLengthAndSoap12Envelope) {
    Reply(
        "<ns1:GetItemNameByIDResponse><ns1:GetItemNameByIDResult>Page 1</ns1:GetItemNameByIDResult>"
        "</ns1:GetItemNameByIDResponse>");
    _ns1__GetItemNameByID req;
    req.username = L"anna";
    req.itemID = L"";
    req.languageIndex = -7;
    _ns1__GetItemNameByIDResponse resp;
    // The null action asks for the operation's default, which is the service namespace followed by
    // the operation name.
    ASSERT_EQ(SOAP_OK, proxy.GetItemNameByID(endpoint.c_str(), nullptr, &req, resp));
    EXPECT_EQ(L"Page 1", resp.GetItemNameByIDResult);

    RecordedRequest r = Last();
    EXPECT_EQ("POST", r.method);
    EXPECT_EQ(std::string("/") + kPath, r.target);
    const std::string action = kNs + "GetItemNameByID";
    // SOAP 1.2 names the action as a parameter of the content type, SOAP 1.1 in a header of its
    // own. The binding sends both, and FakeServer's lookup depends on the second.
    EXPECT_EQ("application/soap+xml; charset=utf-8; action=\"" + action + "\"", r.Header("Content-Type"));
    EXPECT_EQ("\"" + action + "\"", r.Header("SOAPAction"));
    EXPECT_FALSE(r.chunked);
    EXPECT_EQ(std::to_string(r.body.size()), r.Header("Content-Length"));
    EXPECT_EQ("close", r.Header("Connection"));

    SoapRequestView v = ReadSoapRequest(r.body);
    ASSERT_TRUE(v.parsed) << r.body;
    EXPECT_EQ("version=1.0 encoding=UTF-8", v.declaration);
    EXPECT_EQ("http://www.w3.org/2003/05/soap-envelope", v.envelopeNs);
    EXPECT_FALSE(v.hasHeader);
    EXPECT_EQ(1, v.bodyElements);
    EXPECT_EQ(kNs, v.requestNs);
    EXPECT_EQ("GetItemNameByID", v.requestName);
    ASSERT_EQ(3u, v.fields.size());
    EXPECT_EQ("username", v.fields[0].name);
    EXPECT_EQ("anna", v.fields[0].text);
    EXPECT_EQ("itemID", v.fields[1].name);
    EXPECT_EQ("", v.fields[1].text);
    EXPECT_EQ("languageIndex", v.fields[2].name);
    EXPECT_EQ("-7", v.fields[2].text);
    // Each field must be in the service namespace and bare of attributes, so a type or id
    // attribute added by the runtime would fail here.
    for (const XmlField& f : v.fields) {
        EXPECT_EQ(kNs, f.ns);
        EXPECT_TRUE(f.attributes.empty()) << f.name;
    }
}

// What the runtime hands to the socket, and whether it came from the
// request written whole into the store (rather than counted first and
// written again while sending).
struct SentPiece {
    std::string bytes;
    bool fromStore;
    bool asTree;  // written without id/href bookkeeping
};
// The runtime takes its send hook as a plain function pointer, which cannot carry state, so the
// record and the replaced function are globals. Tests clear the record before each call they
// measure.
std::vector<SentPiece> gSent;
int (*gRuntimeSend)(struct soap*, const char*, size_t) = nullptr;
// Notes the piece together with the output mode at that moment, then passes it on, so the request
// still reaches the server. The mode has to be masked with SOAP_IO because the same word holds
// other flags.
int RecordSend(struct soap* context, const char* bytes, size_t count) {
    gSent.push_back(
        {std::string(bytes, count), (context->mode & SOAP_IO) == SOAP_IO_STORE, (context->mode & SOAP_XML_TREE) != 0});
    return gRuntimeSend(context, bytes, count);
}

// Compares what went through the send hook with what the server received. The pieces sent in store
// mode must add up to the body exactly, and all pieces together to the headers plus that one body.
TEST_F(ProxyWireTest, EachRequestIsWrittenOnceAndSentWithItsLength) {
    Reply(
        "<ns1:GetItemNameByIDResponse><ns1:GetItemNameByIDResult>x</ns1:GetItemNameByIDResult>"
        "</ns1:GetItemNameByIDResponse>");
    // The original function must be saved before the hook is set, or RecordSend would have nothing
    // to pass the bytes to.
    gRuntimeSend = proxy.fsend;
    proxy.fsend = &RecordSend;
    // Twice: the runtime resets the output mode after a reply.
    for (const wchar_t* user : {L"anna", L"bert"}) {
        gSent.clear();
        _ns1__GetItemNameByID req;
        req.username = user;
        _ns1__GetItemNameByIDResponse resp;
        ASSERT_EQ(SOAP_OK, proxy.GetItemNameByID(endpoint.c_str(), nullptr, &req, resp));
        const RecordedRequest r = Last();
        std::string stored, wire;
        for (const SentPiece& piece : gSent) {
            wire += piece.bytes;
            if (piece.fromStore) stored += piece.bytes;
            EXPECT_TRUE(piece.asTree);
        }
        EXPECT_EQ(r.body, stored);
        EXPECT_EQ(std::to_string(r.body.size()), r.Header("Content-Length"));
        EXPECT_FALSE(r.chunked);
        // Everything before the body must be the headers with their closing blank line. With 300
        // header bytes and a body of 500, the wire holds 800 bytes, and 800 - 500 must equal the
        // end of the blank line at 300. A body sent twice would give 800 instead.
        EXPECT_EQ(wire.size() - r.body.size(), wire.find("\r\n\r\n") + 4) << wire;
    }
    proxy.fsend = gRuntimeSend;
}

// The runtime clears its scratch hash tables when a reply begins; a call
// that follows an answered one clears them there only, not also before it
// writes its request. A call after one whose reply was not read whole
// clears first.
struct soap_plist gPlanted = {};
bool gPlantedWhenSent = false;

// Plants a marker in the first slot of the pointer hash table and looks whether it is still there
// while the request is being sent. If it is, the tables were not cleared before sending. The first
// call, without a marker, puts the proxy in the state that follows an answered call.
TEST_F(ProxyWireTest, ScratchTablesAreClearedOncePerCall) {
    Reply("<ns1:GetParentIDResponse><ns1:GetParentIDResult>p</ns1:GetParentIDResult></ns1:GetParentIDResponse>");
    gRuntimeSend = proxy.fsend;
    proxy.fsend = [](struct soap* context, const char* bytes, size_t count) {
        // One call may send several pieces, so a single sighting of the marker is enough and later
        // pieces do not undo it.
        gPlantedWhenSent = gPlantedWhenSent || context->pht[0] == &gPlanted;
        return gRuntimeSend(context, bytes, count);
    };
    _ns1__GetParentID req;
    _ns1__GetParentIDResponse resp;
    ASSERT_EQ(SOAP_OK, proxy.GetParentID(endpoint.c_str(), nullptr, &req, resp));
    // Makes one answered call with the marker in place and returns whether the marker survived
    // until the sending. Whatever the result, it must be gone once the reply has been read.
    auto plantedUntilSent = [&] {
        proxy.pht[0] = &gPlanted;
        gPlantedWhenSent = false;
        EXPECT_EQ(SOAP_OK, proxy.GetParentID(endpoint.c_str(), nullptr, &req, resp));
        EXPECT_EQ(nullptr, proxy.pht[0]);  // cleared when the reply began
        return gPlantedWhenSent;
    };
    EXPECT_TRUE(plantedUntilSent());
    // This call is expected to fail without a reply. The next one must therefore clear before it
    // sends (false), and the one after that again follows an answered call (true).
    EXPECT_NE(SOAP_OK, proxy.GetParentID("http://127.0.0.1:1/", nullptr, &req, resp));
    EXPECT_FALSE(plantedUntilSent());
    EXPECT_TRUE(plantedUntilSent());
    proxy.fsend = gRuntimeSend;
}

TEST_F(ProxyWireTest, GivenActionReplacesTheDefaultAndIsNotKept) {
    Reply("<ns1:LogOutResponse/>");
    _ns1__LogOut req;
    _ns1__LogOutResponse resp;
    ASSERT_EQ(SOAP_OK, proxy.LogOut(endpoint.c_str(), "urn:custom", &req, resp));
    EXPECT_EQ("\"urn:custom\"", Last().Header("SOAPAction"));
    // This overload takes neither endpoint nor action: it reuses the endpoint of the call before,
    // but must go back to the default action, not to "urn:custom".
    ASSERT_EQ(SOAP_OK, proxy.LogOut(&req, resp));
    EXPECT_EQ("\"" + kNs + "LogOut\"", Last().Header("SOAPAction"));
}

TEST_F(ProxyWireTest, EndpointIsKeptForLaterCallsAndForgottenByReset) {
    Reply("<ns1:LogOutResponse/>");
    _ns1__LogOut req;
    _ns1__LogOutResponse resp;
    ASSERT_EQ(SOAP_OK, proxy.LogOut(endpoint.c_str(), nullptr, &req, resp));
    EXPECT_STREQ(endpoint.c_str(), proxy.currentEndpoint);
    ASSERT_EQ(SOAP_OK, proxy.LogOut(&req, resp));
    // Both calls must have reached this server, which shows that the second used the kept
    // endpoint.
    EXPECT_EQ(2u, server.RequestCount());
    proxy.reset();
    EXPECT_EQ(nullptr, proxy.currentEndpoint);
}

// The result of the call is dropped, because it does not matter whether anything answers at the
// default address. What counts is the endpoint the proxy has noted, and the short time-outs limit
// the wait.
TEST_F(ProxyWireTest, NoEndpointFallsBackToTheDefault) {
    ZantrixServiceSoapProxy fresh;
    fresh.connect_timeout = -200000;  // 0.2 s
    fresh.recv_timeout = -200000;
    fresh.send_timeout = -200000;
    _ns1__LogOut req;
    _ns1__LogOutResponse resp;
    (void)fresh.LogOut(&req, resp);
    EXPECT_STREQ(ZX_SERVICE_DEFAULT_ENDPOINT, fresh.currentEndpoint);
}

TEST_F(ProxyWireTest, FaultReplyFailsWithItsReason) {
    Reply(
        "<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>"
        "<soap:Reason><soap:Text xml:lang=\"en\">Item is locked</soap:Text></soap:Reason></soap:Fault>");
    _ns1__DeleteItem req;
    _ns1__DeleteItemResponse resp;
    EXPECT_NE(SOAP_OK, proxy.DeleteItem(endpoint.c_str(), nullptr, &req, resp));
    // This flag tells a fault the server stated from other failures: a reply that lacks the
    // expected response element also fails, but leaves it false.
    EXPECT_TRUE(proxy.lastReplyFault);
    ASSERT_NE(nullptr, proxy.soap_fault_string());
    EXPECT_STREQ("Item is locked", proxy.soap_fault_string());
    EXPECT_EQ(L"", resp.DeleteItemResult);
}

// The proxy tells its subclass when a request has gone out whole and its
// reply is awaited: once a call, after the last byte of the request was
// handed to the system and before any byte of the reply was read; never for
// a request that did not go out.
size_t gReceives = 0;
size_t (*gRuntimeRecv)(struct soap*, char*, size_t) = nullptr;
// Counts each attempt to read, whatever it returns, so a count of 0 means that reading had not
// begun.
size_t CountRecv(struct soap* context, char* bytes, size_t count) {
    ++gReceives;
    return gRuntimeRecv(context, bytes, count);
}

// Takes a snapshot at the moment of the notice: the bytes sent so far and the reads so far. Both
// come from the globals, so RecordSend and CountRecv must be installed on the proxy for the
// snapshot to mean anything.
class AwaitingProxy : public ZantrixServiceSoapProxy {
public:
    struct Moment {
        std::string sent;  // the bytes sent by then
        size_t receives;   // the receives by then
    };
    std::vector<Moment> awaited;

protected:
    void WhileReplyAwaited() override {
        std::string sent;
        for (const SentPiece& piece : gSent) sent += piece.bytes;
        awaited.push_back({sent, gReceives});
    }
};

// The result is compared just for being SOAP_OK or not, so -1 stands for whatever error code a
// case yields.
struct AwaitCase {
    const char* name;
    const char* reply;  // "answer", "fault", "http-error" or "unreachable"
    int result;         // SOAP_OK or not (-1)
    bool sent;          // whether the request goes out
};
void PrintTo(const AwaitCase& c, std::ostream* os) { *os << c.name; }

class ReplyAwaitedTest : public ::testing::TestWithParam<AwaitCase> {};

// Makes two calls on one proxy for each kind of reply and compares the snapshot with the totals
// after the call. The notice must come for a fault and an HTTP error too, since at that moment the
// reply is still unknown.
TEST_P(ReplyAwaitedTest, IsToldOnceTheRequestIsOutAndBeforeTheReply) {
    const AwaitCase& c = GetParam();
    HttpRecorder server;
    ASSERT_TRUE(server.Running());
    std::string endpoint = server.BaseURL() + kPath;
    const std::string reply = c.reply;
    if (reply == "answer") {
        server.SetHandler([](const RecordedRequest&) {
            return ScriptedReply::Soap(
                "<ns1:GetParentIDResponse><ns1:GetParentIDResult>p</ns1:GetParentIDResult></ns1:GetParentIDResponse>",
                kNs);
        });
    } else if (reply == "fault") {
        server.SetHandler([](const RecordedRequest&) {
            return ScriptedReply::Soap(
                "<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>"
                "<soap:Reason><soap:Text xml:lang=\"en\">No</soap:Text></soap:Reason></soap:Fault>",
                kNs);
        });
    } else if (reply == "http-error") {
        server.SetHandler(
            [](const RecordedRequest&) { return ScriptedReply::Status(500, "Internal Server Error", "<html/>"); });
    } else {
        // The second recorder ends with this block and stops listening, while its address stays in
        // endpoint. The connection then fails before a byte of the request can go out.
        HttpRecorder gone;
        endpoint = gone.BaseURL() + kPath;
    }
    AwaitingProxy proxy;
    proxy.connect_timeout = 5;
    proxy.recv_timeout = 5;
    proxy.send_timeout = 5;
    gRuntimeSend = proxy.fsend;
    proxy.fsend = &RecordSend;
    gRuntimeRecv = proxy.frecv;
    proxy.frecv = &CountRecv;
    // The record and the read count start afresh with each call, but the list of snapshots grows.
    // After call 2 it must hold two, so a notice that came once per proxy, or twice per call,
    // would fail.
    for (int call = 1; call <= 2; ++call) {
        gSent.clear();
        gReceives = 0;
        _ns1__GetParentID req;
        req.itemID = call == 1 ? L"first" : L"second";
        _ns1__GetParentIDResponse resp;
        EXPECT_EQ(c.result == SOAP_OK, proxy.GetParentID(endpoint.c_str(), nullptr, &req, resp) == SOAP_OK);
        // Without a request on the wire there must be no snapshot, and the checks below would have
        // nothing to compare.
        if (!c.sent) {
            EXPECT_TRUE(proxy.awaited.empty());
            continue;
        }
        ASSERT_EQ(static_cast<size_t>(call), proxy.awaited.size());
        const AwaitingProxy::Moment& moment = proxy.awaited.back();
        std::string wire;
        for (const SentPiece& piece : gSent) wire += piece.bytes;
        EXPECT_EQ(wire, moment.sent);  // nothing went out after
        ASSERT_EQ(static_cast<size_t>(call), server.Requests().size());
        // The server's copy of the body must match what follows the headers on the wire, so the
        // snapshot covers the complete request.
        EXPECT_EQ(server.Requests().back().body, wire.substr(wire.find("\r\n\r\n") + 4));
        EXPECT_EQ(0u, moment.receives);
        // Shows that the reads did pass through CountRecv, without which the 0 above would prove
        // nothing.
        EXPECT_LT(0u, gReceives);
    }
}

const AwaitCase kAwaitCases[] = {
    {"Answered", "answer", SOAP_OK, true},
    {"Fault", "fault", -1, true},
    {"HttpError", "http-error", -1, true},
    {"Unreachable", "unreachable", -1, false},
};
// GoogleTest accepts letters, digits and underscores in these names, so the case names have no
// spaces.
INSTANTIATE_TEST_SUITE_P(Replies, ReplyAwaitedTest, ::testing::ValuesIn(kAwaitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Replies that must be read: other envelope version, other field order,
// unknown and missing elements, booleans as digits.
struct LenientCase {
    const char* name;
    std::string bodyXml;
    bool soap11;
    int expectedCount;
    std::wstring expectedText;
};

// ProxyWireTest is already a GoogleTest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class LenientReplyTest : public ProxyWireTest, public ::testing::WithParamInterface<LenientCase> {};

// The response is filled with 99 and "stale" beforehand. An element the reply leaves out must come
// back as 0 or empty, not with the old value: in the MissingBoth case 99 becomes 0 and "stale"
// becomes "".
TEST_P(LenientReplyTest, NrOfChildrenReplyIsRead) {
    const LenientCase& c = GetParam();
    Reply(c.bodyXml, c.soap11);
    _ns1__GetNrOfChildren req;
    _ns1__GetNrOfChildrenResponse resp;
    resp.GetNrOfChildrenResult = 99;
    resp.returnStr = L"stale";
    ASSERT_EQ(SOAP_OK, proxy.GetNrOfChildren(endpoint.c_str(), nullptr, &req, resp));
    EXPECT_EQ(c.expectedCount, resp.GetNrOfChildrenResult);
    EXPECT_EQ(c.expectedText, resp.returnStr);
}

// In the UTF-8 case the literal is split after \x9F because the "e" that follows would be read as
// one more hex digit. Its last four bytes are one character, U+1F600, beyond the 16-bit range, so
// it tests the widening to wchar_t as well.
INSTANTIATE_TEST_SUITE_P(
    Replies, LenientReplyTest,
    ::testing::Values(
        LenientCase{"InOrder",
                    "<ns1:GetNrOfChildrenResponse><ns1:GetNrOfChildrenResult>3</ns1:GetNrOfChildrenResult>"
                    "<ns1:returnStr>a|b</ns1:returnStr></ns1:GetNrOfChildrenResponse>",
                    false, 3, L"a|b"},
        LenientCase{"Reordered",
                    "<ns1:GetNrOfChildrenResponse><ns1:returnStr>x</ns1:returnStr>"
                    "<ns1:GetNrOfChildrenResult>-2</ns1:GetNrOfChildrenResult></ns1:GetNrOfChildrenResponse>",
                    false, -2, L"x"},
        LenientCase{"Soap11Envelope",
                    "<ns1:GetNrOfChildrenResponse><ns1:GetNrOfChildrenResult>5</ns1:GetNrOfChildrenResult>"
                    "</ns1:GetNrOfChildrenResponse>",
                    true, 5, L""},
        LenientCase{"UnknownElementSkipped",
                    "<ns1:GetNrOfChildrenResponse><ns1:Extra><ns1:Deep>1</ns1:Deep></ns1:Extra>"
                    "<ns1:GetNrOfChildrenResult>7</ns1:GetNrOfChildrenResult></ns1:GetNrOfChildrenResponse>",
                    false, 7, L""},
        LenientCase{"MissingBoth", "<ns1:GetNrOfChildrenResponse/>", false, 0, L""},
        LenientCase{"Utf8AndEntities",
                    "<ns1:GetNrOfChildrenResponse><ns1:returnStr>Gr\xC3\xBC\xC3\x9F"
                    "e &amp; &lt;tag&gt; "
                    "\xF0\x9F\x98\x80</ns1:returnStr></ns1:GetNrOfChildrenResponse>",
                    false, 0, L"Gr\u00FC\u00DFe & <tag> \U0001F600"}),
    [](const ::testing::TestParamInfo<LenientCase>& info) { return std::string(info.param.name); });

// XML Schema allows four spellings of a boolean, and each must be read as its value.
TEST_F(ProxyWireTest, BooleanResultAcceptsDigits) {
    for (auto [text, expected] :
         {std::pair<const char*, bool>{"1", true}, {"0", false}, {"true", true}, {"false", false}}) {
        Reply(std::string("<ns1:HasFieldResponse><ns1:HasFieldResult>") + text +
              "</ns1:HasFieldResult></ns1:HasFieldResponse>");
        _ns1__HasField req;
        _ns1__HasFieldResponse resp;
        ASSERT_EQ(SOAP_OK, proxy.HasField(endpoint.c_str(), nullptr, &req, resp)) << text;
        EXPECT_EQ(expected, resp.HasFieldResult) << text;
    }
}

// SOAP 1.1 puts the reason in an unqualified faultstring, SOAP 1.2 in Reason and Text. The proxy
// must give both through the same accessor and set the same flag.
TEST_F(ProxyWireTest, Soap11FaultIsAFault) {
    Reply("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>Busy</faultstring></soap:Fault>", true);
    _ns1__GetParentID req;
    _ns1__GetParentIDResponse resp;
    EXPECT_NE(SOAP_OK, proxy.GetParentID(endpoint.c_str(), nullptr, &req, resp));
    EXPECT_TRUE(proxy.lastReplyFault);
    EXPECT_STREQ("Busy", proxy.soap_fault_string());
}

// A reply in other namespaces than those the binding writes (the SOAP 1.1
// envelope, an answer or a fault; an older schema year) changes nothing of
// the requests after it: each is SOAP 1.2 with the table's namespaces.
struct OtherNamespacesCase {
    const char* name;
    std::string bodyXml;
    bool soap11;
};

class OtherNamespacesTest : public ProxyWireTest, public ::testing::WithParamInterface<OtherNamespacesCase> {};

// The result of the first call is dropped, since one case answers with a fault; only its
// after-effects are tested. Of the two calls that follow, the first comes right after the foreign
// reply and the second after an ordinary one.
TEST_P(OtherNamespacesTest, LeaveTheNextRequestsSoap12) {
    Reply(GetParam().bodyXml, GetParam().soap11);
    _ns1__GetParentID req;
    _ns1__GetParentIDResponse resp;
    (void)proxy.GetParentID(endpoint.c_str(), nullptr, &req, resp);
    Reply("<ns1:GetParentIDResponse><ns1:GetParentIDResult>p</ns1:GetParentIDResult></ns1:GetParentIDResponse>");
    for (int call = 0; call < 2; ++call) {
        ASSERT_EQ(SOAP_OK, proxy.GetParentID(endpoint.c_str(), nullptr, &req, resp)) << call;
        const RecordedRequest r = Last();
        const std::string action = kNs + "GetParentID";
        EXPECT_EQ("application/soap+xml; charset=utf-8; action=\"" + action + "\"", r.Header("Content-Type")) << call;
        SoapRequestView v = ReadSoapRequest(r.body);
        ASSERT_TRUE(v.parsed) << r.body;
        EXPECT_EQ("http://www.w3.org/2003/05/soap-envelope", v.envelopeNs) << call;
        // The older schema case replies with the 1999 addresses under the same prefixes, so one
        // carried over into the next request would show up here.
        for (const char* declared : {"xmlns:SOAP-ENC=\"http://www.w3.org/2003/05/soap-encoding\"",
                                     "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"",
                                     "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""})
            EXPECT_NE(std::string::npos, r.body.find(declared)) << declared << "\n" << r.body;
    }
}

// The cases cover an answer and a fault in the older envelope, and a SOAP 1.2 envelope whose
// content declares other schema addresses.
INSTANTIATE_TEST_SUITE_P(
    Replies, OtherNamespacesTest,
    ::testing::Values(
        OtherNamespacesCase{
            "Soap11Answer",
            "<ns1:GetParentIDResponse><ns1:GetParentIDResult>p</ns1:GetParentIDResult></ns1:GetParentIDResponse>", true},
        OtherNamespacesCase{
            "Soap11Fault", "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>Busy</faultstring></soap:Fault>",
            true},
        OtherNamespacesCase{"OlderSchemaYear",
                            "<ns1:GetParentIDResponse xmlns:xsi=\"http://www.w3.org/1999/XMLSchema-instance\" "
                            "xmlns:xsd=\"http://www.w3.org/1999/XMLSchema\"><ns1:GetParentIDResult "
                            "xsi:type=\"xsd:string\">p</ns1:GetParentIDResult></ns1:GetParentIDResponse>",
                            false}),
    [](const ::testing::TestParamInfo<OtherNamespacesCase>& info) { return std::string(info.param.name); });

// The first two bodies, a foreign element and an empty body, must fail. The third begins with the
// expected element and must succeed in spite of the extra one. None of them holds a fault, so the
// flag stays false even where the call fails.
TEST_F(ProxyWireTest, BodyWithoutTheResponseElementIsAFailure) {
    for (const char* body : {"<ns1:SomethingElse/>", "", "<ns1:GetParentIDResponse/><ns1:Extra/>"}) {
        Reply(body);
        _ns1__GetParentID req;
        _ns1__GetParentIDResponse resp;
        int rc = proxy.GetParentID(endpoint.c_str(), nullptr, &req, resp);
        if (std::string(body).find("GetParentIDResponse") != std::string::npos) {
            EXPECT_EQ(SOAP_OK, rc) << body;  // a second body element is not read
        } else {
            EXPECT_NE(SOAP_OK, rc) << body;
        }
        EXPECT_FALSE(proxy.lastReplyFault) << body;
    }
}

TEST_F(ProxyWireTest, HttpErrorWithoutSoapIsAFailure) {
    server.SetHandler(
        [](const RecordedRequest&) { return ScriptedReply::Status(500, "Internal Server Error", "<html/>"); });
    _ns1__GetParentID req;
    _ns1__GetParentIDResponse resp;
    EXPECT_NE(SOAP_OK, proxy.GetParentID(endpoint.c_str(), nullptr, &req, resp));
}

// With no reply there is nothing to read, so the response keeps "before". This differs from an
// answered call, where missing elements are reset.
TEST_F(ProxyWireTest, UnreachableEndpointLeavesTheResponseAlone) {
    std::string closed;
    {
        // The inner block ends the recorder before the call is made; its address must be copied
        // out first.
        HttpRecorder gone;
        closed = gone.BaseURL() + kPath;
    }
    _ns1__GetParentID req;
    _ns1__GetParentIDResponse resp;
    resp.GetParentIDResult = L"before";
    EXPECT_NE(SOAP_OK, proxy.GetParentID(closed.c_str(), nullptr, &req, resp));
    EXPECT_EQ(L"before", resp.GetParentIDResult);
}

// Encodes five bytes, so the last group is short and needs padding: 00 FF 5A gives "AP9a", and 78
// 10 gives "eBA=".
TEST_F(ProxyWireTest, Base64FieldIsEncodedAndNullIsLeftOut) {
    Reply("<ns1:UploadZipResponse><ns1:UploadZipResult>true</ns1:UploadZipResult></ns1:UploadZipResponse>");
    unsigned char bytes[] = {0x00, 0xFF, 'Z', 'x', 0x10};
    xsd__base64Binary data;
    data.__ptr = bytes;
    // The length is passed explicitly, so the zero at the start does not end the data.
    data.__size = sizeof bytes;
    // With an id or type set, the runtime could send the data as an attachment instead of inline
    // text, so these must be null and not left uninitialised.
    data.id = data.type = data.options = nullptr;
    _ns1__UploadZip req;
    req.zipFileData = &data;
    _ns1__UploadZipResponse resp;
    ASSERT_EQ(SOAP_OK, proxy.UploadZip(endpoint.c_str(), nullptr, &req, resp));
    SoapRequestView v = ReadSoapRequest(Last().body);
    ASSERT_EQ(4u, v.fields.size());
    EXPECT_EQ("zipFileData", v.fields[1].name);
    EXPECT_EQ("AP9aeBA=", v.fields[1].text);

    // A null pointer drops the element altogether, unlike an empty string, which is sent as an
    // empty element. The count falls from 4 to 3 and the next field moves up to index 1.
    req.zipFileData = nullptr;
    ASSERT_EQ(SOAP_OK, proxy.UploadZip(endpoint.c_str(), nullptr, &req, resp));
    v = ReadSoapRequest(Last().body);
    ASSERT_EQ(3u, v.fields.size());
    EXPECT_EQ("zipName", v.fields[1].name);
}

}  // namespace
