#pragma once
// The byte forms of a show's record values that the player reads: the
// "Options" text of option records and the "Music" playlist blob. Written
// and read through the same option store, property saver and playlist
// loader the player uses, so what is authored is what the player reads.

#include <string>
#include <vector>

#include "settings/PropertySaver.h"
#include "settings/XmlIniInterface.h"

namespace quillo {

struct MusicTrack {
  std::string name;
  std::string data;  // a whole MP3, WAV or OGG Vorbis file
};

// A 2-byte header of zeros, then per track: int32 name length, name, int32
// data length, data (little-endian).
std::string EncodeMusicBlob(const std::vector<MusicTrack>& tracks);
// The tracks of a "Music" blob, read as the player's playlist reads them;
// raises EReadError for a blob whose track records run past its end.
std::vector<MusicTrack> DecodeMusicBlob(const std::string& blob);

// The options text holding records, saved in this order into a new store.
std::string SaveOptionsText(const std::vector<TPropertySaver*>& records);
// A new store over an options text.
InterfacePtr<IXmlIni> OpenOptionsStore(const std::string& text);
// Loads every record from an options text as the player does: a record
// whose key is missing gets Use := false. Raises when the text does not parse.
void LoadOptionsText(const std::string& text, const std::vector<TPropertySaver*>& records);

}  // namespace quillo
