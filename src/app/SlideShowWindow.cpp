#include "app/SlideShowWindow.h"

#include <algorithm>

#include "base/MemoryStream.h"
#include "base/Random.h"
#include "settings/XmlIni.h"
#include "show/ShowContent.h"
#include "show/Trace.h"

namespace quillo {

SlideShowWindow::SlideShowWindow(SlideShowParts parts) : parts_(parts) {
  Prepare();
}

SlideShowWindow::~SlideShowWindow() {
  Release();
}

void SlideShowWindow::Prepare() {
  ShowFont = std::make_unique<TFontOptions>();
  SlideFont = std::make_unique<TFontOptions>();
  ShowMain = std::make_unique<TMainOptions>();
  SlideMain = std::make_unique<TMainOptions>();
  ShowSound = std::make_unique<TSoundOptions>();
  SlideSound = std::make_unique<TSoundOptions>();
  ShowSound->Audio = parts_.audio;
  SlideSound->Audio = parts_.audio;
}

void SlideShowWindow::Release() {
  ShowFont.reset();
  SlideFont.reset();
  ShowMain.reset();
  SlideMain.reset();
  ShowSound.reset();
  SlideSound.reset();
}

void SlideShowWindow::StopShow() {
  ShowSound->Stop();
  SlideSound->Stop();
  parts_.window.SetCursorHidden(false);
}

void SlideShowWindow::Close() {
  if (closed_) return;
  Trace("closing");
  closed_ = true;
  StopShow();
  parts_.window.Close();
}

void SlideShowWindow::SetFullScreen() {
  parts_.window.ShowFullScreen();
  parts_.ImageView.SetFocus();
  parts_.window.SetCursorHidden(true);
}

void SlideShowWindow::ShowFirstRecords() {
  Slides->Start([this](ShowHead head) { HeadReady(std::move(head)); },
                [this](std::optional<LoadedSlide> slide) { SlideReady(std::move(slide)); });
}

// What cannot be read of the show's own options and music is told, and the
// show goes on without it.
void SlideShowWindow::HeadReady(ShowHead head) {
  if (closed_) return;
  try {
    InterfacePtr<IXmlIni> store = OpenOptionsStore(head.options);
    ShowFont->Load(*store);
    ShowMain->Load(*store);
    ShowSound->Load(*store);
    TMemoryStream music;
    music.WriteBuffer(head.music.data(), static_cast<int64_t>(head.music.size()));
    music.SetPosition(0);
    ShowSound->LoadMusic(music);
  } catch (const std::exception& e) {
    if (OnSlideProblem) OnSlideProblem(std::string("the show's options and music: ") + e.what());
  }
}

void SlideShowWindow::SlideReady(std::optional<LoadedSlide> slide) {
  if (closed_) return;
  if (!slide) {
    ended_ = true;
    if (advanceWanted_ || shown_ == 0) EndOfShow();
    return;
  }
  if (shown_ > 0 && !advanceWanted_) {
    ready_ = std::move(slide);
    return;
  }
  if (!ShowSlide(*slide)) Slides->ReadNext();  // skipped: the one after it comes instead
}

bool SlideShowWindow::ShowSlide(const LoadedSlide& slide) {
  try {
    InterfacePtr<IXmlIni> store = OpenOptionsStore(slide.options);
    SlideFont->Load(*store);
    SlideMain->Load(*store);
    SlideSound->Load(*store);
  } catch (const std::exception& e) {
    if (OnSlideProblem) OnSlideProblem("slide " + std::to_string(slide.number) + ": " + e.what());
    advanceWanted_ = true;
    return false;
  }
  const bool first = shown_ == 0;
  if (!first) parts_.ImageView.PrepareTransition();
  ShowFont->ApplyTo(parts_.caption);
  SlideFont->ApplyTo(parts_.caption);
  ApplyMainOptions(SlideMain->Use ? *SlideMain : *ShowMain);
  parts_.ImageView.ShowPicture(*slide.picture);
  if (!first) {
    const auto effect = static_cast<uint8_t>(Random(kTransitionCount) + 1);
    parts_.ImageView.RunTransition(effect, kTransitionMilliseconds);
  }
  parts_.caption.SetText(slide.comment);
  parts_.Timer.Restart();  // the slide's time starts now that it is on screen
  if (first) ShowSound->Play();
  Trace("slide " + std::to_string(slide.number) + " shown");
  ++shown_;
  advanceWanted_ = false;
  Slides->ReadNext();
  return true;
}

void SlideShowWindow::ApplyMainOptions(const TMainOptions& options) {
  parts_.ImageView.SetBackgroundColor(options.BackgroundColor);
  // Seconds to ms; a negative time stops the ticks like 0 does.
  const int64_t ms = std::clamp<int64_t>(int64_t{options.TimerInterval} * 1000, 0, UINT32_MAX);
  parts_.Timer.SetInterval(static_cast<uint32_t>(ms));
}

void SlideShowWindow::NextSlide() {
  if (closed_ || shown_ == 0) return;  // the first slide comes when it is ready
  if (ready_) {
    LoadedSlide slide = std::move(*ready_);
    ready_.reset();
    if (!ShowSlide(slide)) Slides->ReadNext();
  } else if (ended_) {
    EndOfShow();
  } else {
    advanceWanted_ = true;  // the slide on screen stays until the next is ready
  }
}

void SlideShowWindow::EndOfShow() {
  parts_.window.SetCursorHidden(false);
  Close();
  if (shown_ == 0) {
    nothingShown_ = true;
    if (OnNothingShown) OnNothingShown();
  }
}

}  // namespace quillo
