#pragma once
// The 29 transition effects, each drawn as one frame at progress t (0 .. 1)
// from the picture `from` to the picture `to`, both textures of the full
// width x height. Effects: 1 cross-fade; 2-5 wipes; 6-9 pushes; 10-13 covers;
// 14-17 uncovers (each from the left, right, top, bottom); 18 horizontal and
// 19 vertical blinds; 20 checkerboard; 21 box out; 22 box in; 23 circle out;
// 24 zoom in; 25 zoom out; 26 dissolve; 27 fade through black; 28 split
// open sideways; 29 diagonal wipe.

#include <SDL.h>

namespace quillo {

void DrawTransition(SDL_Renderer* renderer, int effect, double t, SDL_Texture* from,
                    SDL_Texture* to, int width, int height);

}  // namespace quillo
