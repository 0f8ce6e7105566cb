#include "IVListBoxHelper.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ControlData.h"
#include "Cursors.h"
#include "IControlView.h"
#include "IPanelControlData.h"
#include "IVAnswerRecords.h"
#include "IVGridPanorama.h"
#include "IVWidgetHelper.h"
#include "MTTreeClient.h"
#include "Panels.h"
#include "Panorama.h"
#include "TQuorvane.h"
#include "UIResources.h"
#include "WidgetData.h"
#include "ZantrixID.h"

namespace {

constexpr PMReal kMargin = 5;
constexpr RsrcID kThumbnailLayout = 1304;

InterfacePtr<IPanelControlData> QueryListPanel(IControlView** listView = nullptr) {
    IVGridWidgets grid;
    if (listView) *listView = grid.fListPanel;
    return InterfacePtr<IPanelControlData>(grid.fListPanel, IID_IPANELCONTROLDATA);
}

IControlView* FindIn(IControlView* widget, WidgetID id) {
    InterfacePtr<IPanelControlData> data(widget, IID_IPANELCONTROLDATA);
    return data ? data->FindWidget(id, IPanelControlData::kSearchAllLevels) : nullptr;
}

// Lays thumbnail n out in the list panel; the list panel's new bottom.
PMReal Place(IControlView* thumbnail, int32 index, PMReal listWidth, PMReal listTop) {
    const PMRect frame = thumbnail->GetFrame();
    const PMRect placed = IVListBoxHelper::GetGridFrame(index, PMPoint(frame.Width(), frame.Height()), listWidth);
    thumbnail->SetFrame(placed, kTrue);
    thumbnail->SetFrameBinding(IControlView::kBindLeft);
    return listTop + placed.Bottom() + kMargin;
}

// The records of the grid's answer from the first one without a thumbnail
// on (the image viewer is one panel with one grid). The answer is kept
// whole: a record's ID and name are cut from it when its thumbnail is
// made, so a large folder costs no string of its own per record.
struct WaitingRecords {
    PMString answer;
    std::vector<IVAnswerRecords::Record> records;
    size_t next = 0;
    bool filling = false;  // a download's events never start a second fill
    bool IsEmpty() const { return next >= records.size(); }
    PMString GetPart(int32 at, int32 length) const {
        return PMString(answer.GrabUTF16Buffer().substr(static_cast<size_t>(at), static_cast<size_t>(length)));
    }
};

WaitingRecords& GetWaiting() {
    static WaitingRecords waiting;
    return waiting;
}

// The record's thumbnail at the end of the grid: from the cache, else
// downloaded (then named with the server's display name); none when the ID
// cannot name a cache file or no file comes.
void AddRecordThumbnail(IVListBoxHelper& helper, TQuorvane* client, const PMString& id, const PMString& name) {
    const PMString base = IVWidgetHelper::GetCacheBase(id, "_th");
    if (base.IsEmpty()) return;
    const PMString cached = IVWidgetHelper().CheckIfFileExtists(base);
    if (!cached.IsEmpty()) {
        helper.AddElement(IDFile(cached), id, name, 0);
        return;
    }
    PMString displayName;
    const PMString path = client->DownloadImageThumbnail(id, "ImageViewer", displayName);
    if (!path.IsEmpty()) helper.AddElement(IDFile(path), id, displayName, 0);
}

// Whether the grid's rows are whole and reach a page below the view: the
// list panel stands at minus the scroll position in the scrolling panel.
bool IsInReach(const IVGridWidgets& grid, IPanelControlData* list) {
    const int32 n = list->Length();
    if (n == 0) return false;
    const PMRect first = list->GetWidget(0)->GetFrame();
    const PMRect listFrame = grid.fListPanel->GetFrame();
    if (n % IVListBoxHelper::GetColumnCount(first.Width(), listFrame.Width()) != 0) return false;
    const PMReal bottom = listFrame.Top() + list->GetWidget(n - 1)->GetFrame().Bottom() + kMargin;
    return bottom >= 2 * grid.fScrollPanel->GetFrame().Height();
}

// The waiting records' thumbnails, in answer order, until the grid is in
// reach or no record waits.
void FillToReach(IVListBoxHelper& helper, const IVGridWidgets& grid) {
    WaitingRecords& waiting = GetWaiting();
    InterfacePtr<IPanelControlData> list(grid.fListPanel, IID_IPANELCONTROLDATA);
    TQuorvane* client = MTTreeClient::Get();
    if (waiting.IsEmpty() || waiting.filling || !list || !grid.fScrollPanel || !client) return;
    waiting.filling = true;
    while (!waiting.IsEmpty() && !IsInReach(grid, list.get())) {
        const IVAnswerRecords::Record record = waiting.records[waiting.next++];
        AddRecordThumbnail(helper, client, waiting.GetPart(record.idAt, record.idLength),
                           waiting.GetPart(record.nameAt, record.nameLength));
    }
    waiting.filling = false;
    if (waiting.IsEmpty()) waiting = WaitingRecords();
}

}  // namespace

int32 IVListBoxHelper::GetColumnCount(PMReal thumbnailWidth, PMReal listWidth) {
    const PMReal columns = std::trunc((listWidth - kMargin) / (thumbnailWidth + kMargin));
    return columns >= 1 ? static_cast<int32>(columns) : 1;
}

PMRect IVListBoxHelper::GetGridFrame(int32 index, const PMPoint& size, PMReal listWidth) {
    const int32 columns = GetColumnCount(size.X(), listWidth);
    const PMReal left = (index % columns) * (size.X() + kMargin) + kMargin;
    const PMReal top = (index / columns) * (size.Y() + kMargin) + kMargin;
    return PMRect(left, top, left + size.X(), top + size.Y());
}

int32 IVListBoxHelper::FillThumbnailsList(const PMString& folderID, const PMString& searchText) {
    AcquireWaitCursor wait;
    RemoveAll();
    TQuorvane* client = MTTreeClient::Get();
    if (!client) return 0;
    PMString answer = searchText.IsEmpty() ? client->GetImagesIDsNames(folderID)
                                           : client->SearchImagesIdsAndNames(folderID, searchText);
    if (answer.IsEmpty()) return 0;
    // The answer is kept as it came, not copied.
    WaitingRecords& waiting = GetWaiting();
    waiting.answer = std::move(answer);
    const int32 result = IVAnswerRecords::Split(waiting.answer.GrabUTF16Buffer(), &waiting.records);
    IVGridWidgets grid;
    FillToReach(*this, grid);
    if (IControlView* list = grid.fListPanel) {
        IVGridScrolling::SetContentHeight(grid.fScrollPanel, list->GetFrame().Height());
        IVGridScrolling::ResetScroll(grid.fScrollPanel);
        PMRect frame = list->GetFrame();
        frame.MoveRel(-frame.Left(), -frame.Top());
        list->SetFrame(frame, kTrue);
    }
    return result;
}

void IVListBoxHelper::AddElement(const IDFile& file, const PMString& id, const PMString& name, int32) {
    IControlView* listView = nullptr;
    InterfacePtr<IPanelControlData> list(QueryListPanel(&listView));
    if (!list) return;
    const int32 n = list->Length();
    InterfacePtr<IControlView> thumbnail(HostUIResources::CreateWidgetFromLayout(kMTPluginID, kThumbnailLayout));
    if (!thumbnail) return;
    IControlView* panel = FindIn(thumbnail, kIVThumbnailPanelWidgetID);
    InterfacePtr<IStringData> idData(panel, IID_ISTRINGDATA);
    if (!idData) return;
    idData->Set(id);
    InterfacePtr<ITextControlData> nameText(FindIn(thumbnail, kIVThumbnailNameWidgetID), IID_ITEXTCONTROLDATA);
    if (!nameText) return;
    PMString shown = name;
    shown.SetTranslatable(kFalse);
    nameText->SetString(shown, kTrue, kTrue);
    // Only a file that can be read is shown: opened and closed at once,
    // without a stream and its buffer.
    std::FILE* in = std::fopen(file.GetPath().c_str(), "rb");
    if (!in) return;
    std::fclose(in);
    InterfacePtr<ISysFileData> image(FindIn(thumbnail, kIVThumbnailImageWidgetID), IID_ISYSFILEDATA);
    if (!image) return;
    image->Set(file);
    list->AddWidget(thumbnail);
    PMRect frame = listView->GetFrame();
    frame.Bottom(Place(thumbnail, n, frame.Width(), frame.Top()));
    listView->SetFrame(frame, kTrue);
}

void IVListBoxHelper::FillShownRows() {
    if (GetWaiting().IsEmpty()) return;
    IVGridWidgets grid;
    if (!grid.IsComplete()) return;
    FillToReach(*this, grid);
    IVGridScrolling::SetContentHeight(grid.fScrollPanel, grid.fListPanel->GetFrame().Height());
    InterfacePtr<IPanorama> panorama(grid.fScrollPanel, IID_IPANORAMA);
    if (panorama) HostPanorama::NotifyChanged(panorama);
}

void IVListBoxHelper::RemoveAll() {
    GetWaiting() = WaitingRecords();
    IVGridWidgets grid;
    InterfacePtr<IPanelControlData> list(grid.fListPanel, IID_IPANELCONTROLDATA);
    if (!list || !grid.IsComplete()) return;
    list->ReleaseAll();
    grid.fListPanel->Invalidate();
    IVGridScrolling::SetContentHeight(grid.fScrollPanel, 0);
    IVGridScrolling::ResetScroll(grid.fScrollPanel);
}

void IVListBoxHelper::DeselectAll() {
    InterfacePtr<IPanelControlData> list(QueryListPanel());
    for (int32 i = 0; list && i < list->Length(); ++i) {
        IControlView* thumbnail = list->GetWidget(i);
        IControlView* name = FindIn(thumbnail, kIVThumbnailNameWidgetID);
        InterfacePtr<IBoolData> highlight(name, IID_IBOOLDATA);
        if (highlight && highlight->GetBool()) {
            highlight->Set(kFalse);
            thumbnail->Invalidate();
        }
    }
}

void IVListBoxHelper::RearrangeThumbnailsList() {
    IVGridWidgets grid;
    InterfacePtr<IPanelControlData> list(grid.fListPanel, IID_IPANELCONTROLDATA);
    if (!grid.IsComplete() || !list || list->Length() == 0) return;
    PMRect frame = grid.fListPanel->GetFrame();
    PMReal bottom = frame.Bottom();
    for (int32 i = 0; i < list->Length(); ++i) bottom = Place(list->GetWidget(i), i, frame.Width(), frame.Top());
    frame.Bottom(bottom);
    grid.fListPanel->SetFrame(frame, kTrue);
    // A taller or wider grid may bring waiting records into reach.
    FillToReach(*this, grid);
    frame = grid.fListPanel->GetFrame();
    IVGridScrolling::SetContentHeight(grid.fScrollPanel, frame.Height());
    IVGridScrolling::ResetScroll(grid.fScrollPanel);
}
