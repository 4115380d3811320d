#pragma once

#include "C_Form5.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"

class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;

// The search dialogs: pick one row (or several) of any statement's result, optionally narrowed
// first by a word typed against a chosen column.
//
// The word is never written into the statement: the WHERE line names the parameter
// ":PALAVRA_PESQUISA" and the word (with its "%" signs) is bound to it, so quotes, colons or marker
// texts in the word are searched for literally.

enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

// The frame that every search dialog shares: the word-search panel, the tool bar, the pop-up
// menus and the keys (Enter searches from the word box and chooses elsewhere, Esc cancels, F3
// searches), over a query and a grid that the descendant owns.
class TF_PesquisaPalavra : public ui::Form
{
    Q_OBJECT
public:
    // The name of the parameter that holds the searched word.
    static inline const QString ParametroPalavra = QStringLiteral("PALAVRA_PESQUISA");

    // The comparison part of the WHERE line for an operator of ComboBox2 and a word: the text names
    // the parameter; `valor` is what the parameter gets (the trimmed word with its "%" signs).
    struct Comparacao
    {
        QString texto;
        QString valor;
    };
    static Comparacao Predicado(const QString &operador, const QString &valor);

    QWidget *Panel1;
    QLineEdit *Word_Search;
    QComboBox *ComboBox1;  // the column to search
    QComboBox *ComboBox2;  // the operator
    QRadioButton *RadioMaiuscula;
    QRadioButton *RadioMinuscula;
    QRadioButton *RadioIdentico;
    QFrame *Panel_ToolBar;
    TToolBar *ToolBar2;
    TToolButton *B_OK;
    TToolButton *B_Cancela;
    TToolButton *B_Localiza;
    QMenu *PopupMenu1;
    QAction *Pesquisar1;
    QAction *OK1;
    QAction *Cancela1;
    QMenu *PopupMenu2;
    QAction *Localizar1;

    // Whether the word-search panel is in use (1) or not (0).
    int Tag = 0;

    virtual void B_OKClick();
    virtual void B_CancelaClick();
    virtual void B_LocalizaClick();
    virtual void Pesquisar1Click();
    virtual void OK1Click();
    virtual void Cancela1Click();
    virtual void Localizar1Click();
    virtual void Word_SearchChange();
    void FormKeyPress(QChar &key) override;
    void retranslate() override;

protected:
    // The hour-glass cursor while a statement runs, restored also on error.
    struct CursorEspera
    {
        CursorEspera();
        ~CursorEspera();
        CursorEspera(const CursorEspera &) = delete;
        CursorEspera &operator=(const CursorEspera &) = delete;
    };

    TF_PesquisaPalavra(db::Query &query, QWidget *parent);
    // Puts the grid below the word-search panel.
    void colocaGrade(QWidget *grade);
    void FormShow() override;
    // The control that gets the focus when the panel is not in use, and after a search.
    virtual QWidget *grade() const = 0;

    // Fills ComboBox1 with the query's field names, selects item `indice` (0-based among all of
    // them) and then takes out the last item named `retira` (compared in upper case).
    void preencheCampos(int indice, const QString &retira);
    void selecionaOperador(int indice);
    // Shows or hides the word-search panel, B_Localiza and Pesquisar1, and sets the tag.
    void usaPainel(bool usa);
    // The chosen row's value of a field, or Null when the query is empty.
    core::Variant valorDoCampo(int indice) const;

private:
    db::Query &m_query;
    QWidget *m_grade = nullptr;
};

// The search dialog that screens open with a statement; answers one column of the chosen row.
class TF_PesquisaGlobal5 : public TF_PesquisaPalavra
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    ui::DBGrid *DBGrid1;
    TToolButton *B_Tabela;
    db::Query Query;

    // The value of column `ResultField` (1-based) of the chosen row, or Null when the user cancels.
    // `DefaultField` is the column preselected for the word search (1-based), `DefaultOperator` the
    // operator (1-based in ComboBox2); `OrderField`, when given, orders the rows at first.
    core::Variant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                       const QString &OrderField);

    virtual void DBGrid1DblClick();
    virtual void DBGrid1TitleClick(int column);
    virtual void QueryAfterOpen();
    void retranslate() override;

protected:
    QWidget *grade() const override { return DBGrid1; }
};

// The one instance, created when the library is loaded and freed by LibExit.
extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
