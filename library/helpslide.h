#pragma once

namespace rd {

class BlBForm;

// The help panel's slide: ten 20 ms steps of a tenth of the panel's height.
// The window keeps the slide's state (HlpDir, HlpStep, HlpHeight) beside its
// PicHlp and TimHlp.

// Slides the panel in when it is hidden, out when it is shown.
void HlpToggle(BlBForm& w);
// Slides the panel out, from fully shown.
void HlpClose(BlBForm& w);
// One step of the running slide; the window's TimHlp calls it.
void HlpTick(BlBForm& w);

} // namespace rd
