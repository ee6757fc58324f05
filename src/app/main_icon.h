// The application icon IDI_MAIN as the window layer holds icons: a palette
// image made from the hand-drawn pixel map in main_icon_pixels.h.
#pragma once

// Registers the image under IDI_MAIN, so that LoadIcon(IDI_MAIN) finds it.
void RegisterMainIcon();
