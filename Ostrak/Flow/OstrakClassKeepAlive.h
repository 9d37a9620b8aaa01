// The keep-alive list of the game's classes: every class that data files
// create by name (entity templates, component configurations, behaviour-tree
// tasks, diary and visit entries) and the trading and story records they
// hold (plain records, made by their descriptions). The game
// delegate runs OstrakKeepGameClassesAlive once while it is constructed,
// before main, so the list's classes and their registrations belong to the
// program whatever the linker would otherwise leave out. Game thread (static
// initialisation) only.
#pragma once

// The class names, in list order, ending with null.
extern const char* const gOstrakKeptClassNames[];

// Calls the C library's rand() once and creates one object of each listed
// class (by the class factory; a plain record by its description) only when
// it returns -1, which it never does: the objects exist for
// the linker, not for the game.
void OstrakKeepGameClassesAlive();
