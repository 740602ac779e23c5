// handlers.h: the picture formats the game reads by content.
#pragma once

// BMP, PNG, JPEG, TIFF, GIF, PCX, PNM, XPM.
void RegisterImageHandlers();
