#pragma once

#include "C_Filter5.h"

#include <memory>

class QLabel;
class QLineEdit;

namespace db {
class Database;
class Query;
}

// Asks for a database user name and password and proves them by opening a second connection
// with them. The caller presets Usuario if it likes, shows the form modally, reads Conectou and
// Usuario, and releases the form; the verifying connection closes with it.
class TF_VerificaSenha : public TFilter5
{
    Q_OBJECT
public:
    void retranslate() override;
    explicit TF_VerificaSenha(QWidget *parent = nullptr);
    ~TF_VerificaSenha() override;

    QLabel *Image1;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLineEdit *Usuario;
    QLineEdit *Senha;
    std::unique_ptr<db::Database> Database_Login;
    std::unique_ptr<db::Query> Query1;

    bool Conectou = false;

    void FormShow() override;
    void FormKeyPress(QChar &key) override;
    void UsuarioKeyPress(QChar &key);
    void SenhaKeyPress(QChar &key);
    void UsuarioExit();
    void SpeedButton2Click() override;

    // Forgets the password: the box (with its undo history) and the verifying connection's
    // parameters. The connection itself stays open.
    void EsqueceSenha();
};
