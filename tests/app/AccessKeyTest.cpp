// Access keys (Alt + the underlined letter): within each window, and within
// each menu together with the window it opens from, no two captions share
// one, so a key never does something other than what its caption says; and
// the controls of the menus are reached from the keyboard.

#include "AddressBookDialog.h"
#include "AppTestSupport.h"
#include "Translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <QWidgetAction>

namespace {

// The access key of `text` (the letter after a single '&'), upper case; a
// null character when it has none.
QChar AccessKey(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return text[i + 1].toUpper();
    }
    return QChar();
}

// Each access key of `root`'s own captions (not those of its menus or of
// other windows), with the captions that carry it.
using Keys = QMap<QChar, QStringList>;

void AddKey(Keys& keys, const QString& text)
{
    const QChar key = AccessKey(text);
    if (!key.isNull())
        keys[key] << text;
}

Keys WindowKeys(QWidget& root)
{
    Keys keys;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (widget->window() != root.window() || !widget->isVisibleTo(&root))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            AddKey(keys, button->text());
        else if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy())
            AddKey(keys, label->text());
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            AddKey(keys, group->title());
    }
    return keys;
}

Keys MenuKeys(QMenu& menu)
{
    Keys keys;
    for (QAction* action : menu.actions()) {
        if (auto* widgetAction = qobject_cast<QWidgetAction*>(action); widgetAction && widgetAction->defaultWidget()) {
            for (QLabel* label : widgetAction->defaultWidget()->findChildren<QLabel*>()) {
                if (label->buddy())
                    AddKey(keys, label->text());
            }
        } else if (!action->isSeparator()) {
            AddKey(keys, action->text());
        }
    }
    return keys;
}

// Fails on every key `keys` holds more than once.
void ExpectDistinct(const Keys& keys, const QString& where)
{
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        EXPECT_EQ(it->size(), 1) << where.toStdString() << ": Alt+" << QString(it.key()).toStdString() << " for \""
                                 << it->join(QStringLiteral("\", \"")).toStdString() << "\"";
    }
}

Keys Joined(Keys window, const Keys& menu)
{
    for (auto it = menu.begin(); it != menu.end(); ++it)
        window[it.key()] << *it;
    return window;
}

class AccessKeyTest : public AppTest {
protected:
    void TearDown() override
    {
        for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        AppTest::TearDown();
    }

    // The main window, its menus (the tool buttons' and the list's), and
    // the address book dialog.
    void ExpectNoClash(const QString& language)
    {
        app::MainWindow& window = OpenWindow();
        SetEntries({QStringLiteral(QUORLIN_SOURCE_DIR "/Samples/John Smith.vcf")});
        const Keys windowKeys = WindowKeys(window);
        ASSERT_GE(windowKeys.size(), 8) << "the window's captions were found";
        ExpectDistinct(windowKeys, language + QStringLiteral(" main window"));

        QList<QMenu*> menus;
        for (QToolButton* button : window.findChildren<QToolButton*>()) {
            if (button->menu())
                menus << button->menu();
        }
        // The list's menu, on an entry (all it offers).
        List().setCurrentItem(List().topLevelItem(0));
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(5, 5), List().mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(&List(), &menuEvent);
        auto* entryMenu = List().findChild<QMenu*>(QStringLiteral("EntryMenu"));
        ASSERT_NE(entryMenu, nullptr);
        menus << entryMenu;
        ASSERT_GE(menus.size(), 3);
        for (QMenu* menu : menus) {
            const QString where = language + QStringLiteral(" menu ") + menu->parent()->objectName();
            ExpectDistinct(Joined(windowKeys, MenuKeys(*menu)), where);
        }
        entryMenu->close();

        {
            app::AddressBookDialog dialog(&window);
            ExpectDistinct(WindowKeys(dialog), language + QStringLiteral(" Add Address Book"));
        }
        CloseWindow();
    }
};

TEST_F(AccessKeyTest, NoTwoCaptionsOfAWindowOrOfItsMenusShareAKey)
{
    ExpectNoClash(QStringLiteral("English"));
}

}  // namespace
