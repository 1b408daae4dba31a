#include "app/shared/l10n/app_translator.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>

using namespace zavro;

namespace {

/// The labels of a dialog's standard buttons, in the order the button box lays them out.
QStringList standardButtonLabels(QQmlEngine &engine)
{
    QQmlComponent component(&engine);
    component.setData(R"(import QtQuick
import QtQuick.Controls
Dialog { standardButtons: Dialog.Cancel | Dialog.Ok })",
                      QUrl());
    std::unique_ptr<QObject> dialog(component.create());
    EXPECT_TRUE(dialog) << component.errorString().toStdString();
    QStringList labels;
    if (!dialog)
        return labels;
    auto *footer = dialog->property("footer").value<QQuickItem *>();
    EXPECT_TRUE(footer);
    if (!footer)
        return labels;
    const auto buttons = footer->findChildren<QObject *>();
    for (QObject *button : buttons)
        if (button->metaObject()->indexOfProperty("checkable") >= 0)
            labels << button->property("text").toString();
    labels.sort();
    return labels;
}

} // namespace

// Qt's own catalogue is not shipped, so the App's catalogues carry the standard buttons' labels:
// a German confirmation never offers "Cancel".
TEST(StandardButtonsViewTest, ADialogsStandardButtonsSpeakTheAppsLanguage)
{
    QQmlEngine engine;
    auto &translator = AppTranslator::of(engine);
    EXPECT_EQ(standardButtonLabels(engine), (QStringList{"Abbrechen", "OK"}));
    ASSERT_TRUE(translator.setLanguage("en").ok());
    EXPECT_EQ(standardButtonLabels(engine), (QStringList{"Cancel", "OK"}));
}
