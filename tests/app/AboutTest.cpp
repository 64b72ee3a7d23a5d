// The About box, reached as an operator reaches it: the context menu of the
// advertisement panel's areas.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>

#include "AppTestSupport.h"
#include "UFrAdvert.h"
#include "Version.h"

namespace {

class AboutTest : public WindowFixture {};

TEST_F(AboutTest, EveryAdvertAreaOffersCopyingAndTheAboutBoxWithTheVersion) {
    TFrPelmarinAdv* advert = window->FrPelmarinAdv1;
    window->show();
    for (QTextEdit* area : {advert->MemoTitle, advert->MemoDetail, advert->MemoAdd}) {
        SCOPED_TRACE(area->toPlainText().toStdString());
        emit area->customContextMenuRequested(QPoint(5, 5));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        const QList<QAction*> actions = menu->actions();
        // The area's own entries stay: the contact text can still be copied.
        EXPECT_TRUE(std::any_of(actions.begin(), actions.end(),
                                [](QAction* a) { return a->text().contains("Copy"); }));
        QAction* about = actions.back();
        EXPECT_EQ(about->text(), "About Quorvane");

        menu->close();
#ifdef _WIN32
        // Under Wine a dialog shown on the offscreen platform never returns
        // from show(); the box is checked on Linux, and by hand under Wine.
        continue;
#endif
        about->trigger();
        int shown = 0;
        QString title;
        QString text;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr || !box->isVisible()) continue;
            ++shown;
            title = box->windowTitle();
            text = box->text();
            EXPECT_TRUE(box->isModal());
            box->accept();
        }
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(title, "About Quorvane");
        EXPECT_TRUE(text.startsWith(QStringLiteral("Quorvane %1\n").arg(kQuorvaneVersion)))
            << text.toStdString();
    }
}

}  // namespace
