// A running host without plug-ins whose user-interface events are kept
// for the test (the former receiver comes back afterwards).
#pragma once
#include <string>
#include <vector>
#include "DocumentTestSupport.h"
#include "UIEvents.h"

class UIExtrasTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        Events().clear();
        fFormer = HostUIEvents::SetEventReceiver(&Keep);
    }
    void TearDown() override {
        HostUIEvents::SetEventReceiver(fFormer);
        DocumentTest::TearDown();
    }

    // The events of the kind, in order.
    static std::vector<UIEvent> EventsOf(const std::string& kind) {
        std::vector<UIEvent> out;
        for (const UIEvent& e : Events())
            if (e.GetKind() == kind) out.push_back(e);
        return out;
    }
    static std::string TextOf(const UIEvent& e, const std::string& key) {
        const UIEvent::Field* f = e.Find(key);
        return f ? f->text : std::string("<none>");
    }
    static int64 NumberOf(const UIEvent& e, const std::string& key) {
        const UIEvent::Field* f = e.Find(key);
        return f ? f->number : -1;
    }
    static std::vector<UIEvent>& Events() {
        static std::vector<UIEvent> events;
        return events;
    }

private:
    static void Keep(const UIEvent& e) { Events().push_back(e); }
    HostUIEvents::EventReceiver fFormer = nil;
};
