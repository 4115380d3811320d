#pragma once

#include "C_PesquisaGlobal5.h"

#include <vector>

// The first search dialog: the caller prepares `Query` itself, with a parameter named "WordSearch"
// that the word search fills (the typed word in capitals, with "%" signs by the chosen option),
// sets `ResultField` and `UsaWordSearch`, and calls Open. Every column of the chosen row stays
// readable through GetResults until the next Open.
class TF_PesquisaGlobal : public TF_PesquisaGlobal5
{
    Q_OBJECT
public:
    static inline const QString ParametroWordSearch = QStringLiteral("WordSearch");

    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);

    int ResultField = 1;         // 1-based column answered by Open
    bool UsaWordSearch = false;  // whether the word-search panel is shown

    // The value of column ResultField of the chosen row, or Null when the user cancels.
    core::Variant Open();
    // Column `indice` (1-based) of the row chosen by the last Open; Null when there is none.
    core::Variant GetResults(int indice) const;

    void B_OKClick() override;
    void B_LocalizaClick() override;
    void retranslate() override;

private:
    std::vector<core::Variant> m_resultados;
};

// The one instance, created when the library is loaded and freed by LibExit.
extern TF_PesquisaGlobal *F_PesquisaGlobal;
