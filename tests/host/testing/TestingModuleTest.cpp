// The testing module installs itself on every service hook when the host
// library loads, before any host starts.
#include <gtest/gtest.h>

#include "CommandJournal.h"
#include "InstalledFontSettings.h"
#include "PrintJournal.h"
#include "RecordedAlerts.h"
#include "RecordedExports.h"
#include "RecordedScriptRuns.h"

namespace {

// Sets a hook to nil, tells whether something was there, and puts it back.
template <typename Hook>
bool IsInstalled(Hook (*set)(Hook)) {
    const Hook installed = set(nullptr);
    set(installed);
    return installed != nullptr;
}

TEST(TestingModule, ReceivesEveryServicesReportsWithoutAHost) {
    EXPECT_TRUE(IsInstalled(&CmdUtils::SetCommandReceiver));
    EXPECT_TRUE(IsInstalled(&CAlert::SetAlertReceiver));
    EXPECT_TRUE(IsInstalled(&HostScripts::SetRunReceiver));
    EXPECT_TRUE(IsInstalled(&HostSWFExport::SetExportReceiver));
    EXPECT_TRUE(IsInstalled(&HostPrint::SetPrintReceiver));
    EXPECT_TRUE(IsInstalled(&HostFonts::SetInstalledFamiliesSource));
}

TEST(TestingModule, AlertsAreRecordedBeforeAnyHostStarts) {
    HostAlerts::ClearRecords();
    HostAlerts::PushScriptedAnswer(2);
    EXPECT_EQ(2, CAlert::ModalAlert(PMString("q"), "Yes", "No", "", 1, 0));
    ASSERT_EQ(1u, HostAlerts::GetRecords().size());
    EXPECT_EQ(2, HostAlerts::GetRecords()[0].answer);
}

}  // namespace
