#pragma once

// The prompt for the number that an element of an alarm needs: an amount in euros, a number of
// days or a percentage, according to the element's kind.

#include <QDialog>

#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class TCorv;
class UiPrompts;
struct ElementAlarme;

class TChamp : public QDialog {
    Q_OBJECT
public:
    // element: its Param is set on Valider; not owned. Conversion errors go to prompts.
    TChamp(QWidget* owner, const TCorv* portefeuille, ElementAlarme* element, UiPrompts& prompts);

    QLabel* Titre = nullptr;
    QLineEdit* Saisie = nullptr;
    QPushButton* Valider = nullptr;
    QPushButton* Button2 = nullptr;

    ElementAlarme* FElement = nullptr;
    const TCorv* FPortefeuille = nullptr;

    // The question asked for a kind; empty for the kinds that take no parameter.
    static QString Question(std::int16_t type);
    // A decimal entry in hundredths ("12,5" and "12.5%" give 1250). Throws
    // platform::ConversionError.
    std::int32_t ParseHundredths(const std::string& texte) const;

    // Why an entry of a kind read in hundredths cannot be taken when it holds no digit at all
    // (it would leave the element without its figure); empty otherwise.
    static QString SansChiffre(std::int8_t type, const std::string& texte);

    // Stores the entry and closes; a text that does not convert is reported, and the prompt
    // stays open with the element unchanged.
    void ValiderClick();

private:
    UiPrompts& FPrompts;
};
