/*
 * Turns a show's playlist and option records into the byte values its records store, and back
 * again. The music blob is written by hand but read through the player's own playlist loader.
 * Options text goes through an XmlIni store over a memory stream, and each record saves or loads
 * itself.
 */
#include "show/ShowContent.h"

#include <memory>

#include "base/LittleEndian.h"
#include "base/MemoryStream.h"
#include "settings/SoundOptions.h"
#include "settings/XmlIni.h"

namespace quillo {

std::string EncodeMusicBlob(const std::vector<MusicTrack>& tracks) {
  // The two zero bytes come first, and an empty track list gives just these. One track named "a"
  // with 3 bytes of data adds 4+1+4+3 bytes, making 14 in all.
  std::string blob(2, '\0');
  for (const MusicTrack& track : tracks) {
    AppendLE<int32_t>(blob, static_cast<int32_t>(track.name.size()));
    blob += track.name;
    AppendLE<int32_t>(blob, static_cast<int32_t>(track.data.size()));
    blob += track.data;
  }
  return blob;
}

std::vector<MusicTrack> DecodeMusicBlob(const std::string& blob) {
  TSoundOptions playlist;
  TMemoryStream stream(blob);
  playlist.LoadMusic(stream);
  std::vector<MusicTrack> tracks;
  for (int i = 0; i < playlist.MusicList.Count(); ++i) {
    const auto* data = static_cast<const TMemoryStream*>(playlist.MusicList.Objects(i));
    tracks.push_back({playlist.MusicList[i], std::string(data->Bytes())});
  }
  return tracks;
}

std::string SaveOptionsText(const std::vector<TPropertySaver*>& records) {
  auto text = std::make_shared<TMemoryStream>();
  InterfacePtr<IXmlIni> store(new XmlIni(text));
  // Records save in the order given, and the bytes are taken only after UpdateFile has run.
  for (TPropertySaver* record : records) record->Save(*store);
  store->UpdateFile();
  return std::string(text->Bytes());
}

InterfacePtr<IXmlIni> OpenOptionsStore(const std::string& text) {
  InterfacePtr<IXmlIni> store(new XmlIni(std::make_shared<TMemoryStream>(text)));
  return store;  // the store holds its text weakly: the text goes now
}

void LoadOptionsText(const std::string& text, const std::vector<TPropertySaver*>& records) {
  InterfacePtr<IXmlIni> store = OpenOptionsStore(text);
  for (TPropertySaver* record : records) record->Load(*store);
}

}  // namespace quillo
