// flush.h: sending what has been drawn to the screen now, not when the event loop next runs.
#pragma once

// The shuffle draws each swap and then pauses without returning to the event
// loop; without this its steps would reach the screen all at once at the end.
void FlushDrawing();
