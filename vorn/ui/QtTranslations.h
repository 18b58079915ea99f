#pragma once

// Qt's own texts (file dialogs, standard buttons, edit menus) in Chinese:
// installs Qt's zh_CN catalogue into the running application. False when the
// catalogue is missing (Debian ships it in qt6-translations-l10n); Qt's
// texts then stay English.
bool InstallQtTranslations();
