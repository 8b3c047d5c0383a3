object DialogForm: TDialogForm
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Сотрудник'
  ClientHeight = 200
  ClientWidth = 380
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  KeyPreview = True
  Menu = MainMenu1
  OldCreateOrder = False
  Position = poScreenCenter
  OnCreate = FormCreate
  OnKeyDown = FormKeyDown
  PixelsPerInch = 96
  TextHeight = 13
  object PanelTop: TTestPanel
    Left = 0
    Top = 0
    Width = 380
    Height = 41
    Align = alTop
    TabOrder = 0
    object LabelName: TTestLabel
      Left = 8
      Top = 13
      Width = 60
      Height = 13
      Caption = 'ФИО'
    end
    object EditName: TTestEdit
      Left = 80
      Top = 10
      Width = 290
      Height = 21
      TabOrder = 0
      OnKeyPress = EditNameKeyPress
    end
  end
  object PanelBottom: TTestPanel
    Left = 0
    Top = 159
    Width = 380
    Height = 41
    Align = alBottom
    TabOrder = 2
    DesignSize = (
      380
      41)
    object ButtonOK: TTestButton
      Left = 212
      Top = 8
      Width = 75
      Height = 25
      Anchors = [akTop, akRight]
      Caption = 'Сохранить'
      Default = True
      ModalResult = 1
      TabOrder = 0
      OnClick = ButtonOKClick
    end
    object ButtonCancel: TTestButton
      Left = 296
      Top = 8
      Width = 75
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      Caption = 'Отмена'
      ModalResult = 2
      TabOrder = 1
    end
  end
  object PanelClient: TTestPanel
    Left = 0
    Top = 41
    Width = 380
    Height = 118
    Align = alClient
    BevelKind = bkFlat
    Caption = 'Подразделение'
    TabOrder = 1
    object PanelLeft: TTestPanel
      Left = 2
      Top = 2
      Width = 120
      Height = 112
      Align = alLeft
      TabOrder = 0
      object LabelDept: TTestLabel
        Left = 8
        Top = 8
        Width = 100
        Height = 13
        Caption = 'Цех'
      end
    end
    object EditDept: TTestEdit
      Left = 132
      Top = 8
      Width = 200
      Height = 21
      TabOrder = 1
      Text = 'Механический'
    end
  end
  object MainMenu1: TMainMenu
    Left = 340
    Top = 48
    object NFile: TMenuItem
      Caption = '&Файл'
      object NSave: TMenuItem
        Caption = '&Сохранить'
        ShortCut = 16467
        OnClick = NSaveClick
      end
      object NLine: TMenuItem
        Caption = '-'
      end
      object NExit: TMenuItem
        Caption = 'Вы&ход'
        OnClick = NExitClick
      end
    end
    object NHelp: TMenuItem
      Caption = '&Справка'
      object NAbout: TMenuItem
        Caption = 'О программе'
        Enabled = False
      end
    end
  end
end
