#pragma once
// TPreviewForm: the slide-show window's logic. It walks the show table (record
// 1: show-wide options and the playlist; every further record: one slide),
// applies each slide's options over the show's, loads its picture, runs a
// random transition and sets its caption; a timer tick, a click or Space
// advance, Escape closes, and the tick after the last slide closes the window.
//
// It drives the window through small interfaces (view, label, timer, window,
// audio), so it runs in tests with fakes. User-interface thread only.

#include <memory>

#include "app/RecordSource.h"
#include "platform/imageview/ImageView.h"
#include "platform/ui/Controls.h"
#include "settings/FontOptions.h"
#include "settings/MainOptions.h"
#include "settings/SoundOptions.h"
#include "settings/XMLIniIntf.h"

namespace quillo {

inline constexpr int kTransitionMilliseconds = 800;

// What the window is made of; none of it is owned by the form.
struct PreviewParts {
  IFormWindow& window;
  IImageView& ImageView;
  ILabel& lbComment;
  ITimer& Timer;
  IAudioLibrary* audio;  // none: silent
};

class TPreviewForm {
 public:
  explicit TPreviewForm(PreviewParts parts);  // runs FormCreate
  ~TPreviewForm();                            // runs FormDestroy
  TPreviewForm(const TPreviewForm&) = delete;
  TPreviewForm& operator=(const TPreviewForm&) = delete;

  IRecordSource* Table = nullptr;  // the open show table; not owned

  std::unique_ptr<TFontOptions> ShowFont, SlideFont;
  std::unique_ptr<TMainOptions> ShowMain, SlideMain;
  std::unique_ptr<TSoundOptions> ShowSound, SlideSound;

  void FormCreate();
  void FormDestroy();
  void FormClose();  // music off, cursor back

  void SetFullScreen();
  void ShowFirstRecords();
  void ShowSlide();
  void ApplyMainOptions(const TMainOptions& options);
  void NextSlide();
  // A new store over the current record's "Options" text; the caller frees it.
  static InterfacePtr<IXMLIni> OpenOptionsStore(IRecordSource& table);

  void TimerTimer() { NextSlide(); }
  void ImageViewClick() { NextSlide(); }
  void miNextImageClick() { NextSlide(); }
  void miClosePreviewClick() { Close(); }

  // Closes once: FormClose, then the window goes.
  void Close();
  bool Closed() const { return closed_; }

 private:
  std::string CurrentComment();
  // Hands the next slide's picture to the view to read ahead.
  void PrefetchNextPicture();

  PreviewParts parts_;
  bool closed_ = false;
};

}  // namespace quillo
