object Form45: TForm45
  Left = 0
  Top = 0
  Caption = 'Производство (45)'
  ClientHeight = 560
  ClientWidth = 1180
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnActivate = FormActivate
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 1180
    Height = 41
    Align = alTop
    TabOrder = 0
    object RadioButton1: TRadioButton
      Left = 12
      Top = 12
      Width = 90
      Height = 17
      Caption = 'Смена №1'
      Checked = True
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clGreen
      Font.Height = -11
      Font.Name = 'Tahoma'
      Font.Style = [fsBold]
      ParentFont = False
      TabOrder = 0
      TabStop = True
      OnClick = RadioButton1Click
    end
    object RadioButton2: TRadioButton
      Left = 108
      Top = 12
      Width = 90
      Height = 17
      Caption = 'Смена №2'
      TabOrder = 1
      OnClick = RadioButton2Click
    end
    object RadioButton3: TRadioButton
      Left = 204
      Top = 12
      Width = 90
      Height = 17
      Caption = 'Смена №3'
      TabOrder = 2
      OnClick = RadioButton3Click
    end
    object RadioButton4: TRadioButton
      Left = 300
      Top = 12
      Width = 100
      Height = 17
      Caption = 'Переработка'
      TabOrder = 3
      OnClick = RadioButton4Click
    end
    object DateT: TDBDateTimeEditEh
      Left = 420
      Top = 9
      Width = 110
      Height = 21
      TabOrder = 4
      OnChange = DateTEdited
      OnKeyPress = DateTKeyPress
      OnCloseUp = DateTCloseUp
    end
    object CBox1: TCheckBox
      Left = 548
      Top = 12
      Width = 90
      Height = 17
      Caption = 'Выходной'
      TabOrder = 5
      OnClick = CBox1Click
    end
  end
  object DBGrid2: TDBGridEh
    Left = 0
    Top = 41
    Width = 1180
    Height = 478
    Align = alClient
    DataSource = DataSource1
    DrawMemoText = True
    Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgConfirmDelete, dgCancelOnExit, dgMultiSelect]
    TabOrder = 1
    TitleFont.Charset = DEFAULT_CHARSET
    TitleFont.Color = clWindowText
    TitleFont.Height = -11
    TitleFont.Name = 'Tahoma'
    TitleFont.Style = [fsBold]
    OnDblClick = DBGrid2DblClick
    OnDrawColumnCell = DBGrid2DrawColumnCell
    OnTitleClick = DBGrid2TitleClick
    Columns = <
      item
        FieldName = 'fio'
        Title.Alignment = taCenter
        Title.Caption = 'Фамилия И.О.'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 250
        Visible = True
      end
      item
        FieldName = 'marka'
        Title.Alignment = taCenter
        Title.Caption = 'Марка изделия'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 260
        Visible = True
      end
      item
        FieldName = 'vid'
        Title.Alignment = taCenter
        Title.Caption = 'Операция'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 155
        Visible = True
      end
      item
        FieldName = 'nmn'
        Title.Alignment = taCenter
        Title.Caption = 'Вид'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 157
        Visible = True
      end
      item
        Alignment = taCenter
        FieldName = 's_caption_color'
        Title.Alignment = taCenter
        Title.Caption = 'Цвет'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 176
        Visible = True
      end
      item
        FieldName = 'time'
        Title.Alignment = taCenter
        Title.Caption = 'Часы'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Visible = True
      end
      item
        FieldName = 'kol_vo'
        Title.Alignment = taCenter
        Title.Caption = 'Кол-во'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 57
        Visible = True
      end
      item
        FieldName = 'brak'
        Title.Alignment = taCenter
        Title.Caption = 'Брак'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 49
        Visible = True
      end
      item
        FieldName = 'summa'
        Title.Alignment = taCenter
        Title.Caption = 'Итого (р.)'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 78
        Visible = True
      end
      item
        FieldName = 'prize'
        Title.Alignment = taCenter
        Title.Caption = 'Премия (%)'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Visible = False
      end
      item
        Alignment = taCenter
        FieldName = 'ok'
        Title.Alignment = taCenter
        Title.Caption = 'OK'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 37
        Visible = True
      end
      item
        Alignment = taCenter
        FieldName = 'vvod'
        Title.Alignment = taCenter
        Title.Caption = 'Заведен'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 72
        Visible = True
      end
      item
        FieldName = 'id_doc'
        Title.Alignment = taCenter
        Title.Caption = '№ ЗВП'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 65
        Visible = True
      end>
  end
  object Panel2: TPanel
    Left = 0
    Top = 519
    Width = 1180
    Height = 41
    Align = alBottom
    TabOrder = 2
    DesignSize = (
      1180
      41)
    object Button1: TButton
      Left = 12
      Top = 8
      Width = 85
      Height = 25
      Caption = 'Добавить'
      TabOrder = 0
      OnClick = Button1Click
    end
    object Button2: TButton
      Left = 103
      Top = 8
      Width = 85
      Height = 25
      Caption = 'Изменить'
      TabOrder = 1
      OnClick = Button2Click
    end
    object Button3: TButton
      Left = 194
      Top = 8
      Width = 85
      Height = 25
      Caption = 'Удалить'
      TabOrder = 2
      OnClick = Button3Click
    end
    object Button5: TButton
      Left = 300
      Top = 8
      Width = 85
      Height = 25
      Caption = 'Принять'
      TabOrder = 3
      OnClick = Button5Click
    end
    object Button6: TButton
      Left = 391
      Top = 8
      Width = 95
      Height = 25
      Caption = 'Принять ВСЕ'
      TabOrder = 4
      OnClick = Button6Click
    end
    object Button8: TButton
      Left = 507
      Top = 8
      Width = 85
      Height = 25
      Caption = 'Обновить'
      TabOrder = 5
      OnClick = Button8Click
    end
    object Button7: TButton
      Left = 613
      Top = 8
      Width = 85
      Height = 25
      Caption = 'Табель'
      TabOrder = 6
      OnClick = Button7Click
    end
    object Button4: TButton
      Left = 1083
      Top = 8
      Width = 85
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      Caption = 'Выход'
      ModalResult = 2
      TabOrder = 7
    end
  end
  object DataSource1: TDataSource
    DataSet = DataModule6.Smena1
    Left = 40
    Top = 120
  end
  object DataSource2: TDataSource
    DataSet = DataModule6.Smena2
    Left = 80
    Top = 120
  end
  object DataSource3: TDataSource
    DataSet = DataModule6.Smena3
    Left = 120
    Top = 120
  end
  object DataSource4: TDataSource
    DataSet = DataModule6.Smena4
    Left = 160
    Top = 120
  end
  object smena_gds_use_cnt: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'id_smena'
        DataType = ftInteger
        Value = Null
      end>
    SQL.Strings = (
      'select count(id) as id_cnt from accounts_dep.smena_gds_use sgu where sgu.id_smena = :id_smena')
    Left = 200
    Top = 120
  end
  object smena_accept_row: TADOCommand
    CommandText = 'select accounts_dep.smena__accept_row_hwo(:id)'
    Connection = DataModule6.ADO_DB
    Parameters = <
      item
        Name = 'id'
        DataType = ftInteger
        Value = Null
      end>
    Left = 240
    Top = 120
  end
end
