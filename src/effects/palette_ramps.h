#pragma once
// The fixed sequences of palette changes between and inside the scenes.

struct Runtime;

void blackOut(Runtime& runtime);
void showGradient(Runtime& runtime);
void fadeOutStarColors(Runtime& runtime);
void flashBackground(Runtime& runtime);
