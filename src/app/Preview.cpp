/*
 * TPreviewForm plays the show table in the window parts it is given. ShowFirstRecords loads record
 * 1's options and music and shows record 2. Each NextSlide then shows the record under the cursor
 * with a transition. The table's cursor stays one record ahead of the slide on screen, so that
 * record's picture can be prefetched. Close runs once, stopping both sounds and restoring the
 * cursor before the window goes.
 */
#include "app/Preview.h"

#include <algorithm>

#include "platform/classes/MemoryStream.h"
#include "settings/XMLIni.h"
#include "support/Random.h"

namespace quillo {

TPreviewForm::TPreviewForm(PreviewParts parts) : parts_(parts) {
  FormCreate();
}

TPreviewForm::~TPreviewForm() {
  FormDestroy();
}

void TPreviewForm::FormCreate() {
  ShowFont = std::make_unique<TFontOptions>();
  SlideFont = std::make_unique<TFontOptions>();
  ShowMain = std::make_unique<TMainOptions>();
  SlideMain = std::make_unique<TMainOptions>();
  ShowSound = std::make_unique<TSoundOptions>();
  SlideSound = std::make_unique<TSoundOptions>();
  // Both sound objects play through the same audio library; a null one leaves them silent.
  ShowSound->Audio = parts_.audio;
  SlideSound->Audio = parts_.audio;
}

void TPreviewForm::FormDestroy() {
  ShowFont.reset();
  SlideFont.reset();
  ShowMain.reset();
  SlideMain.reset();
  ShowSound.reset();
  SlideSound.reset();
}

void TPreviewForm::FormClose() {
  ShowSound->Stop();
  SlideSound->Stop();
  parts_.window.SetCursorHidden(false);
}

void TPreviewForm::Close() {
  // A second call, from the menu or the tick after the last slide, does nothing.
  if (closed_) return;
  closed_ = true;
  FormClose();
  parts_.window.Close();
}

void TPreviewForm::SetFullScreen() {
  parts_.window.ShowFullScreen();
  parts_.ImageView.SetFocus();
  parts_.window.SetCursorHidden(true);
}

InterfacePtr<IXMLIni> TPreviewForm::OpenOptionsStore(IRecordSource& table) {
  auto text = std::make_shared<TMemoryStream>();
  table.FieldByName("Options").SaveToStream(*text);
  // Rewound so that the store reads the text from its start.
  text->SetPosition(0);
  InterfacePtr<IXMLIni> store(new TXMLIni(text));
  return store;  // the store holds its text weakly: the text goes now
}

void TPreviewForm::ShowFirstRecords() {
  Table->First();
  {
    InterfacePtr<IXMLIni> store = OpenOptionsStore(*Table);
    ShowFont->Load(*store);
    ShowMain->Load(*store);
    ShowSound->Load(*store);
    TMemoryStream music;
    Table->FieldByName("Music").SaveToStream(music);
    ShowSound->LoadMusic(music);
  }
  // Record 2 is the first slide; its caption is set before its picture loads.
  Table->Next();
  parts_.lbComment.SetText(CurrentComment());
  ShowSlide();
  ShowSound->Play();
  // Moves one past the slide now shown, which NextSlide relies on: it shows the record under the
  // cursor.
  Table->Next();
  PrefetchNextPicture();
}

void TPreviewForm::ShowSlide() {
  {
    InterfacePtr<IXMLIni> store = OpenOptionsStore(*Table);
    SlideFont->Load(*store);
    SlideMain->Load(*store);
    SlideSound->Load(*store);
  }
  ShowFont->ApplyTo(parts_.lbComment);
  // The show's font first, then the slide's over it.
  SlideFont->ApplyTo(parts_.lbComment);
  // The slide's timing and background replace the show's only when its options are in use.
  ApplyMainOptions(SlideMain->Use ? *SlideMain : *ShowMain);
  const std::unique_ptr<TStream> picture = Table->FieldByName("Image").CreateBlobStream();
  parts_.ImageView.LoadJpeg(*picture);
}

void TPreviewForm::ApplyMainOptions(const TMainOptions& options) {
  parts_.ImageView.SetBackgroundColor(options.BackgroundColor);
  // Seconds to ms; a negative time stops the ticks like 0 does.
  const int64_t ms = std::clamp<int64_t>(int64_t{options.TimerInterval} * 1000, 0, UINT32_MAX);
  parts_.Timer.SetInterval(static_cast<uint32_t>(ms));
}

void TPreviewForm::NextSlide() {
  if (closed_) return;
  // The cursor is past the last record, so the slide on screen was the last and this tick closes
  // the window.
  if (Table->Eof()) {
    parts_.window.SetCursorHidden(false);
    Close();
    return;
  }
  // Called before ShowSlide replaces the picture.
  parts_.ImageView.PrepareTransition();
  ShowSlide();
  const auto effect = static_cast<uint8_t>(Random(kTransitionCount) + 1);
  parts_.ImageView.RunTransition(effect, kTransitionMilliseconds);
  parts_.lbComment.SetText(CurrentComment());
  Table->Next();
  PrefetchNextPicture();
}

void TPreviewForm::PrefetchNextPicture() {
  if (Table->Eof()) return;
  try {
    const std::unique_ptr<TStream> picture = Table->FieldByName("Image").CreateBlobStream();
    parts_.ImageView.Prefetch(*picture);
  } catch (const std::exception&) {
    // Reading ahead is only a head start: ShowSlide reads the record again in
    // its turn and reports what fails then.
  }
}

std::string TPreviewForm::CurrentComment() {
  return Table->FieldByName("Comment").AsString();
}

}  // namespace quillo
