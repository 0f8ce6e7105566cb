#include "IVListBoxHelper.h"

#include <cmath>
#include <cstdio>
#include <utility>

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

// A thumbnail for the file at the end of the list panel's grid; nothing
// when the file cannot be opened or the layout misses a part.
void AddThumbnail(IControlView* listView, IPanelControlData* list, const IDFile& file, const PMString& id,
                  const PMString& name) {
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

// The records of the grid's answer from the first one without a thumbnail
// on (the image viewer is one panel with one grid). The answer is kept
// whole and read a record at a time as thumbnails are made: a record's ID
// and name are cut from it when its thumbnail is made, so a large folder
// costs no string nor place of its own per record. The next record is
// read ahead, so that whether one waits is known.
struct WaitingRecords {
    PMString answer;
    size_t at = 0;  // where the record after `next` starts
    IVAnswerRecords::Record next{};
    bool hasNext = false;
    bool filling = false;  // a download's events never start a second fill
    bool IsEmpty() const { return !hasNext; }
    void ReadNext() { hasNext = IVAnswerRecords::ReadNext(answer.GrabUTF16Buffer(), &at, &next); }
    PMString GetPart(int32 from, int32 length) const {
        return PMString(answer.GrabUTF16Buffer().substr(static_cast<size_t>(from), static_cast<size_t>(length)));
    }
};

WaitingRecords& GetWaiting() {
    static WaitingRecords waiting;
    return waiting;
}

// The record's thumbnail at the end of the grid: from the cache, else
// downloaded (then named with the server's display name); none when the ID
// cannot name a cache file or no file comes.
void AddRecordThumbnail(const IVGridWidgets& grid, IPanelControlData* list, TQuorvane* client, const PMString& id,
                        const PMString& name) {
    const PMString base = IVWidgetHelper::GetCacheBase(id, "_th");
    if (base.IsEmpty()) return;
    const PMString cached = IVWidgetHelper().CheckIfFileExtists(base);
    if (!cached.IsEmpty()) {
        AddThumbnail(grid.fListPanel, list, IDFile(cached), id, name);
        return;
    }
    PMString displayName;
    const PMString path = client->DownloadImageThumbnail(id, "ImageViewer", displayName);
    if (!path.IsEmpty()) AddThumbnail(grid.fListPanel, list, IDFile(path), id, displayName);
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
void FillToReach(const IVGridWidgets& grid) {
    WaitingRecords& waiting = GetWaiting();
    InterfacePtr<IPanelControlData> list(grid.fListPanel, IID_IPANELCONTROLDATA);
    TQuorvane* client = MTTreeClient::Get();
    if (waiting.IsEmpty() || waiting.filling || !list || !grid.fScrollPanel || !client) return;
    waiting.filling = true;
    while (!waiting.IsEmpty() && !IsInReach(grid, list.get())) {
        const IVAnswerRecords::Record record = waiting.next;
        waiting.ReadNext();
        AddRecordThumbnail(grid, list.get(), client, waiting.GetPart(record.idAt, record.idLength),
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
    const int32 result = IVAnswerRecords::FindLastPosition(waiting.answer.GrabUTF16Buffer());
    waiting.ReadNext();
    IVGridWidgets grid;
    FillToReach(grid);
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
    if (list) AddThumbnail(listView, list.get(), file, id, name);
}

void IVListBoxHelper::FillShownRows() {
    if (GetWaiting().IsEmpty()) return;
    IVGridWidgets grid;
    if (!grid.IsComplete()) return;
    FillToReach(grid);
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
    FillToReach(grid);
    frame = grid.fListPanel->GetFrame();
    IVGridScrolling::SetContentHeight(grid.fScrollPanel, frame.Height());
    IVGridScrolling::ResetScroll(grid.fScrollPanel);
}
