/*
 * Test doubles for the slide-show window's parts. Each fake writes every call as a short text
 * entry into one CallLog that it holds by reference, so a test can compare the exact order of
 * calls across window, picture view, caption label, timer and table. The log must outlive every
 * fake built on it. The record source wraps an in-memory table, opens it when constructed, and
 * logs First and Next before passing them on.
 */
#pragma once
// Fakes of the window's parts that write every call into one shared log, and
// a record source that logs its cursor moves.

#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/MemoryStream.h"
#include "desktop/Controls.h"
#include "desktop/ImageView.h"
#include "show/MemoryRecordSource.h"

namespace quillo {

using CallLog = std::vector<std::string>;

class LoggingRecordSource : public MemoryRecordSource {
 public:
  // The source is open as soon as it is built, so a test can read fields or move at once.
  LoggingRecordSource(MemoryTable table, CallLog& log)
      : MemoryRecordSource("show.db", std::move(table)), log_(log) {
    SetDatabaseFileName("show.db");
    SetTableName("Data");
    Open();
  }
  void First() override {
    // The entry is logged before the move, so it is there even if the move throws.
    log_.push_back("First");
    MemoryRecordSource::First();
  }
  void Next() override {
    log_.push_back("Next");
    MemoryRecordSource::Next();
  }

 private:
  CallLog& log_;
};

class FakeWindow : public IFormWindow {
 public:
  explicit FakeWindow(CallLog& log) : log_(log) {}
  void ShowFullScreen() override { log_.push_back("window full screen"); }
  void SetCursorHidden(bool hidden) override {
    // The state is kept as well as logged, so a test can check where the cursor ended up after
    // several calls.
    cursorHidden = hidden;
    log_.push_back(hidden ? "cursor hidden" : "cursor shown");
  }
  void Close() override { log_.push_back("window closed"); }
  bool cursorHidden = false;

 private:
  CallLog& log_;
};

// Pictures are their bytes: the fake decoder keeps them as the pixels; an
// empty one, or one that starts with "bad", cannot be read.
inline DecodedPicture FakeDecode(const std::string& file) {
  if (file.empty() || file.starts_with("bad")) throw Exception("Not a picture");
  // Width and height stay zero; the pixels are the file's bytes, which lets ShowPicture log them
  // back.
  return {0, 0, std::vector<uint8_t>(file.begin(), file.end())};
}

class FakeImageView : public IImageView {
 public:
  explicit FakeImageView(CallLog& log) : log_(log) {}
  void SetFocus() override { log_.push_back("view focus"); }
  void SetBackgroundColor(TColor color) override {
    log_.push_back("background " + std::to_string(color));
  }
  void ShowPicture(const DecodedPicture& picture) override {
    // An image field of "P1" decodes to the bytes P1 and logs "picture P1".
    log_.push_back("picture " + std::string(picture.pixels.begin(), picture.pixels.end()));
  }
  void PrepareTransition() override { log_.push_back("prepare"); }
  void RunTransition(uint8_t effect, int milliseconds) override {
    log_.push_back("transition " + std::to_string(effect) + " " + std::to_string(milliseconds));
  }

 private:
  CallLog& log_;
};

class FakeLabel : public ILabel {
 public:
  explicit FakeLabel(CallLog& log) : log_(log) {}
  void SetPosition(TCommentPosition p) override {
    // Any position other than alTop logs "label bottom".
    log_.push_back(p == TCommentPosition::alTop ? "label top" : "label bottom");
  }
  void SetAlignment(TAlignment a) override {
    // The alignment is logged as its number: the tests expect taCenter as 2 and taLeftJustify as
    // 0.
    log_.push_back("label align " + std::to_string(int(a)));
  }
  void SetFontName(const std::string& name) override { log_.push_back("label font " + name); }
  void SetFontSize(int32_t size) override { log_.push_back("label size " + std::to_string(size)); }
  void SetFontColor(TColor color) override {
    log_.push_back("label color " + std::to_string(color));
  }
  void SetText(const std::string& text) override { log_.push_back("text " + text); }

 private:
  CallLog& log_;
};

class FakeTimer : public ITimer {
 public:
  explicit FakeTimer(CallLog& log) : log_(log) {}
  // The value is in milliseconds: a TimerInterval of 3 arrives here as "interval 3000", and a
  // stopped countdown as "interval 0".
  void SetInterval(uint32_t ms) override { log_.push_back("interval " + std::to_string(ms)); }
  void Restart() override { log_.push_back("restart"); }

 private:
  CallLog& log_;
};

}  // namespace quillo
