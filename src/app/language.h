// language.h: the texts of the game and of the toolkit in the player's language.
#pragma once

// Takes the player's language from the environment (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG) and loads the game's catalog and the toolkit's for it;
// English needs none. Call before any window is built.
void UseTranslations();
