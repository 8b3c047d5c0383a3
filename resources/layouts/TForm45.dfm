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
    end
    object RadioButton2: TRadioButton
      Left = 108
      Top = 12
      Width = 90
      Height = 17
      Caption = 'Смена №2'
      TabOrder = 1
    end
    object RadioButton3: TRadioButton
      Left = 204
      Top = 12
      Width = 90
      Height = 17
      Caption = 'Смена №3'
      TabOrder = 2
    end
    object RadioButton4: TRadioButton
      Left = 300
      Top = 12
      Width = 100
      Height = 17
      Caption = 'Переработка'
      TabOrder = 3
    end
    object DateT: TDateTimePicker
      Left = 420
      Top = 9
      Width = 110
      Height = 21
      TabOrder = 4
    end
    object CBox1: TCheckBox
      Left = 548
      Top = 12
      Width = 90
      Height = 17
      Caption = 'Выходной'
      TabOrder = 5
    end
  end
  object DBGrid2: TDBGrid
    Left = 0
    Top = 41
    Width = 1180
    Height = 478
    Align = alClient
    Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgConfirmDelete, dgCancelOnExit, dgMultiSelect, dgTitleClick, dgTitleHotTrack]
    TabOrder = 1
    TitleFont.Charset = DEFAULT_CHARSET
    TitleFont.Color = clWindowText
    TitleFont.Height = -11
    TitleFont.Name = 'Tahoma'
    TitleFont.Style = [fsBold]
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
    end
    object Button2: TButton
      Left = 103
      Top = 8
      Width = 85
      Height = 25
      Caption = 'Изменить'
      TabOrder = 1
    end
    object Button3: TButton
      Left = 194
      Top = 8
      Width = 85
      Height = 25
      Caption = 'Удалить'
      TabOrder = 2
    end
    object Button5: TButton
      Left = 300
      Top = 8
      Width = 85
      Height = 25
      Caption = 'Принять'
      TabOrder = 3
    end
    object Button6: TButton
      Left = 391
      Top = 8
      Width = 95
      Height = 25
      Caption = 'Принять ВСЕ'
      TabOrder = 4
    end
    object Button8: TButton
      Left = 507
      Top = 8
      Width = 85
      Height = 25
      Caption = 'Обновить'
      TabOrder = 5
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
      TabOrder = 6
    end
  end
end
